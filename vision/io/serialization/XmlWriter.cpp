#include "vision/io/serialization/XmlWriter.h"

#include "vision/io/serialization/AtomicFile.h"
#include "vision/io/serialization/NumberText.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/util/FixedPoint.h"

#include <tinyxml.h>

namespace quorva::io::serialization {

namespace {

constexpr std::string_view Declaration = "<?xml version=\"1.0\" ?>\n";
constexpr std::size_t FlushSize = 64 * 1024;

void indent(std::string& out, std::size_t depth)
{
    for (std::size_t i = 0; i < depth; ++i) {
        out += "    ";
    }
}

// Text as TinyXML escapes it when it prints a document, so files keep their bytes.
std::string encoded(std::string_view text)
{
    std::string result;
    TiXmlBase::EncodeString(std::string(text), &result);
    return result;
}

} // namespace

XmlWriter::XmlWriter()
{
    m_out += Declaration;
    m_open.push_back(Element{"Data", State::Empty, {}});
}

XmlWriter::XmlWriter(Sink sink) : XmlWriter()
{
    m_sink = std::move(sink);
}

XmlWriter::~XmlWriter() = default;

// The element on top of `open` gets a child: its start tag (and a text held back while it was
// the only child) goes out now, as a printer does for an element with more than one text child.
void XmlWriter::addChildTo(std::string& out, std::vector<Element>& open) const
{
    Element& parent = open.back();
    const std::size_t depth = open.size() - 1;
    if (parent.state == State::Open) {
        return;
    }
    indent(out, depth);
    out += '<';
    out += parent.name;
    out += ">\n";
    if (parent.state == State::OneText) {
        indent(out, depth + 1);
        out += parent.text;
        out += '\n';
        parent.text.clear();
    }
    parent.state = State::Open;
}

void XmlWriter::close(std::string& out, std::vector<Element>& open) const
{
    Element& element = open.back();
    indent(out, open.size() - 1);
    switch (element.state) {
    case State::Empty:
        out += '<';
        out += element.name;
        out += " />\n";
        break;
    case State::OneText:
        out += '<';
        out += element.name;
        out += '>';
        out += element.text;
        out += "</";
        out += element.name;
        out += ">\n";
        break;
    case State::Open:
        out += "</";
        out += element.name;
        out += ">\n";
        break;
    }
    open.pop_back();
}

void XmlWriter::flushIfFull()
{
    if (m_sink && m_out.size() >= FlushSize) {
        m_sink(m_out);
        m_out.clear();
    }
}

void XmlWriter::beginElement(std::string_view name)
{
    if (m_finished) {
        throw SerializationException("Couldn't create element: <" + std::string(name) + ">.");
    }
    addChildTo(m_out, m_open);
    m_open.push_back(Element{std::string(name), State::Empty, {}});
    flushIfFull();
}

void XmlWriter::writeText(std::string_view text)
{
    if (m_finished) {
        return;
    }
    Element& parent = m_open.back();
    if (parent.state == State::Empty) {
        parent.text = encoded(text);
        parent.state = State::OneText;
        return;
    }
    addChildTo(m_out, m_open);
    indent(m_out, m_open.size());
    m_out += encoded(text);
    m_out += '\n';
    flushIfFull();
}

void XmlWriter::endElement()
{
    if (m_open.size() <= 1) {
        throw SerializationException("Tried to end the root element.");
    }
    close(m_out, m_open);
    flushIfFull();
}

void XmlWriter::writeValue(std::string_view name, std::string_view text)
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
    writeValue(name, text);
}

std::string XmlWriter::toString() const
{
    std::string out = m_out;
    std::vector<Element> open = m_open;
    while (!open.empty()) {
        close(out, open);
    }
    return out;
}

void XmlWriter::save(const std::filesystem::path& fileName) const
{
    AtomicFile::save(fileName, toString());
}

void XmlWriter::finish()
{
    if (m_finished) {
        return;
    }
    while (!m_open.empty()) {
        close(m_out, m_open);
    }
    m_finished = true;
    if (m_sink) {
        m_sink(m_out);
        m_out.clear();
    }
}

void XmlWriter::saveStreamed(const std::filesystem::path& fileName,
                             const std::function<void(XmlWriter&)>& produce)
{
    AtomicFile::saveStreamed(fileName, [&produce](const AtomicFile::Write& write) {
        XmlWriter writer([&write](std::string_view piece) { write(piece); });
        produce(writer);
        writer.finish();
    });
}

} // namespace quorva::io::serialization
