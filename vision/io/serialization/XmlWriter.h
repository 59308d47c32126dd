#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class TiXmlDocument;
class TiXmlNode;

namespace quorva::io::serialization {

// Builds an XML document element by element: the declaration, the root "Data", and below it
// what the owner appends. Numbers are written as C's printf would in the "C" locale.
class XmlWriter {
public:
    // A new document whose root "Data" is the current element.
    XmlWriter();
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // Appends an element to the current one and makes it current.
    void beginElement(std::string_view name);
    // Appends a text node to the current element.
    void writeText(std::string_view text);
    // Makes the parent of the current element current. Throws SerializationException at the root.
    void endElement();

    // Value writers: one element with the given name holding the value's text.
    void writeUInt32(std::string_view name, std::uint32_t value); // "%u"
    void writeInt32(std::string_view name, std::int32_t value);   // "%i"
    void writeBool(std::string_view name, bool value);            // "%i", 0 or 1
    void writeUInt16(std::string_view name, std::uint16_t value); // "%hu"
    void writeInt16(std::string_view name, std::int16_t value);   // "%hi"
    void writeUInt8(std::string_view name, std::uint8_t value);   // "%u"
    // "%f" of value / 2^fractionBits (fractionBits 14, 15, 28 or 30).
    void writeFixed(std::string_view name, std::int32_t value, int fractionBits);
    // A packed point (x low, y high, 16 bits each) as children "x" and "y", each "%f" of the
    // coordinate / 2^fractionBits.
    void writePoint(std::string_view name, std::int32_t packedPoint, int fractionBits);
    // The named element holding "Size" (the count) and one "e" point element per point.
    void writePoints(std::string_view name, const std::int32_t* packedPoints, std::int32_t count,
                     int fractionBits);
    // The text unchanged (an empty text gives an empty element).
    void writeString(std::string_view name, std::string_view text);

    // The document as text, indented, as save() writes it.
    std::string toString() const;
    // Writes the document through a temporary file in the same folder that is renamed over the
    // target. Throws quorva::io::IOException "Couldn't save file.".
    void save(const std::filesystem::path& fileName) const;

private:
    void writeValue(std::string_view name, const std::string& text);

    std::unique_ptr<TiXmlDocument> m_document;
    TiXmlNode* m_current = nullptr;
};

} // namespace quorva::io::serialization
