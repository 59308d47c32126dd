#include "vision/io/serialization/XmlWriter.h"

#include "vision/io/serialization/AtomicFile.h"
#include "vision/io/serialization/NumberText.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/util/FixedPoint.h"

#include <tinyxml.h>

namespace quorva::io::serialization {

XmlWriter::XmlWriter() : m_document(std::make_unique<TiXmlDocument>())
{
    m_document->InsertEndChild(TiXmlDeclaration("1.0", "", ""));
    m_current = m_document->InsertEndChild(TiXmlElement("Data"));
}

XmlWriter::~XmlWriter() = default;

void XmlWriter::beginElement(std::string_view name)
{
    TiXmlNode* element = m_current->InsertEndChild(TiXmlElement(std::string(name)));
    if (element == nullptr) {
        throw SerializationException("Couldn't create element: <" + std::string(name) + ">.");
    }
    m_current = element;
}

void XmlWriter::writeText(std::string_view text)
{
    m_current->InsertEndChild(TiXmlText(std::string(text)));
}

void XmlWriter::endElement()
{
    TiXmlNode* parent = m_current->Parent();
    if (parent == nullptr || parent == m_document.get()) {
        throw SerializationException("Tried to end the root element.");
    }
    m_current = parent;
}

void XmlWriter::writeValue(std::string_view name, const std::string& text)
{
    beginElement(name);
    if (!text.empty()) {
        writeText(text);
    }
    endElement();
}

void XmlWriter::writeUInt32(std::string_view name, std::uint32_t value)
{
    writeValue(name, text::formatInteger(value));
}

void XmlWriter::writeInt32(std::string_view name, std::int32_t value)
{
    writeValue(name, text::formatInteger(value));
}

void XmlWriter::writeBool(std::string_view name, bool value)
{
    writeValue(name, value ? "1" : "0");
}

void XmlWriter::writeUInt16(std::string_view name, std::uint16_t value)
{
    writeValue(name, text::formatInteger(value));
}

void XmlWriter::writeInt16(std::string_view name, std::int16_t value)
{
    writeValue(name, text::formatInteger(value));
}

void XmlWriter::writeUInt8(std::string_view name, std::uint8_t value)
{
    writeValue(name, text::formatInteger(value));
}

void XmlWriter::writeFixed(std::string_view name, std::int32_t value, int fractionBits)
{
    writeValue(name, text::formatFixed(value, fractionBits));
}

void XmlWriter::writePoint(std::string_view name, std::int32_t packedPoint, int fractionBits)
{
    beginElement(name);
    writeFixed("x", util::pointX(packedPoint), fractionBits);
    writeFixed("y", util::pointY(packedPoint), fractionBits);
    endElement();
}

void XmlWriter::writePoints(std::string_view name, const std::int32_t* packedPoints,
                            std::int32_t count, int fractionBits)
{
    if (count < 0 || (count > 0 && packedPoints == nullptr)) {
        throw SerializationException("Invalid point array: <" + std::string(name) + ">.");
    }
    beginElement(name);
    writeInt32("Size", count);
    for (std::int32_t i = 0; i < count; ++i) {
        writePoint("e", packedPoints[i], fractionBits);
    }
    endElement();
}

void XmlWriter::writeString(std::string_view name, std::string_view text)
{
    writeValue(name, std::string(text));
}

std::string XmlWriter::toString() const
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    m_document->Accept(&printer);
    return printer.Str();
}

void XmlWriter::save(const std::filesystem::path& fileName) const
{
    AtomicFile::save(fileName, toString());
}

} // namespace quorva::io::serialization
