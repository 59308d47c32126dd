#include "vision/io/serialization/XmlReader.h"

#include "vision/io/IOException.h"
#include "vision/io/serialization/NumberText.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/util/FixedPoint.h"

#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace quorva::io::serialization {

namespace numbers = text;

namespace {

// Names are compared over this many characters.
constexpr std::size_t NameLength = 256;

// TinyXML parses nested elements by recursion; a document nested deeper than any of ours is
// refused before it is handed over, so a hostile file cannot exhaust the stack.
constexpr int MaxParseDepth = 256;

constexpr std::size_t ParsePadding = 8;

// Walks the markup the way TinyXML reads it (byte-wise), far enough to know how deeply its parser
// would recurse: a '<' or "/>" inside an attribute value, a comment, a CDATA section or text
// opens and closes nothing. Where TinyXML would stop with an error the text is refused as well,
// so the two can never drift apart on a text that TinyXML goes on reading.
class NestingScan {
public:
    explicit NestingScan(std::string_view text) : m_text(text.substr(0, text.find('\0'))) {}

    bool tooDeep()
    {
        while (m_at < m_text.size()) {
            if (m_text[m_at] != '<') {
                ++m_at; // text runs up to the next '<'; entities never hold one
                continue;
            }
            if (startsWith("</")) {
                // Inside an element this is its end tag; at the top TinyXML skips it as unknown.
                if (m_depth > 0) {
                    --m_depth;
                }
                if (!skipPast(">")) {
                    return false;
                }
            } else if (startsWithNoCase("<?xml")) {
                if (!declaration()) {
                    return true;
                }
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) {
                    return false;
                }
            } else if (startsWith("<![CDATA[")) {
                if (!skipPast("]]>")) {
                    return false;
                }
            } else if (nameStart(at(m_at + 1))) {
                bool opened = false;
                if (!elementTag(opened)) {
                    return true;
                }
                if (opened && ++m_depth > MaxParseDepth) {
                    return true;
                }
            } else if (!skipPast(">")) { // anything else is an unknown node up to the next '>'
                return false;
            }
        }
        return false;
    }

private:
    char at(std::size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }
    bool startsWith(std::string_view prefix) const
    {
        return m_text.substr(m_at, prefix.size()) == prefix;
    }
    bool startsWithNoCase(std::string_view prefix) const
    {
        if (m_text.size() - m_at < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = m_text[m_at + i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != prefix[i]) {
                return false;
            }
        }
        return true;
    }
    // Moves behind the next occurrence of `end`; false when the text ends first.
    bool skipPast(std::string_view end)
    {
        const std::size_t found = m_text.find(end, m_at + 1);
        if (found == std::string_view::npos) {
            m_at = m_text.size();
            return false;
        }
        m_at = found + end.size();
        return true;
    }
    static bool space(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    static bool nameStart(char c)
    {
        // Every byte from 127 up counts as a letter, as in TinyXML.
        return static_cast<unsigned char>(c) >= 127 || (c >= 'a' && c <= 'z') ||
               (c >= 'A' && c <= 'Z') || c == '_';
    }
    static bool nameChar(char c)
    {
        return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
    }
    void skipSpace()
    {
        while (m_at < m_text.size() && space(m_text[m_at])) {
            ++m_at;
        }
    }
    void skipName()
    {
        while (m_at < m_text.size() && nameChar(m_text[m_at])) {
            ++m_at;
        }
    }
    // name = value, the value quoted or bare; false where TinyXML fails.
    bool attribute()
    {
        if (!nameStart(at(m_at))) {
            return false;
        }
        skipName();
        skipSpace();
        if (at(m_at) != '=') {
            return false;
        }
        ++m_at;
        skipSpace();
        const char quote = at(m_at);
        if (quote == '"' || quote == '\'') {
            const std::size_t end = m_text.find(quote, m_at + 1);
            if (end == std::string_view::npos) {
                return false;
            }
            m_at = end + 1;
            return true;
        }
        while (m_at < m_text.size() && !space(m_text[m_at]) && m_text[m_at] != '/' &&
               m_text[m_at] != '>') {
            if (m_text[m_at] == '"' || m_text[m_at] == '\'') {
                return false;
            }
            ++m_at;
        }
        return m_at < m_text.size();
    }
    // A start tag; `opened` tells whether it was "<name ...>" rather than "<name .../>".
    bool elementTag(bool& opened)
    {
        ++m_at;
        skipName();
        for (;;) {
            skipSpace();
            const char c = at(m_at);
            if (c == '\0') {
                return false;
            }
            if (c == '/') {
                m_at += 2;
                return at(m_at - 1) == '>';
            }
            if (c == '>') {
                ++m_at;
                opened = true;
                return true;
            }
            if (!attribute()) {
                return false;
            }
        }
    }
    // "<?xml ... >": its version, encoding and standalone values may hold '>' in quotes.
    bool declaration()
    {
        m_at += 5;
        for (;;) {
            if (m_at >= m_text.size()) {
                return true;
            }
            if (m_text[m_at] == '>') {
                ++m_at;
                return true;
            }
            skipSpace();
            if (startsWithNoCase("version") || startsWithNoCase("encoding") ||
                startsWithNoCase("standalone")) {
                if (!attribute()) {
                    return false;
                }
            } else {
                while (m_at < m_text.size() && m_text[m_at] != '>' && !space(m_text[m_at])) {
                    ++m_at;
                }
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    int m_depth = 0;
};

bool nestedTooDeeply(std::string_view text)
{
    return NestingScan(text).tooDeep();
}

[[noreturn]] void cannotOpen()
{
    throw quorva::io::IOException("Couldn't open file.");
}

std::string nameOf(const TiXmlElement* element)
{
    const char* value = element->Value();
    return value != nullptr ? std::string(value) : std::string();
}

} // namespace

XmlReader::XmlReader() = default;

XmlReader::~XmlReader() = default;

void XmlReader::reset()
{
    m_document.reset();
    m_entered.fill(nullptr);
    m_position.fill(nullptr);
    m_depth = 0;
}

void XmlReader::load(const std::filesystem::path& fileName)
{
    reset();
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        cannotOpen();
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        cannotOpen();
    }
    parse(text);
}

void XmlReader::parse(std::string_view text)
{
    reset();
    if (nestedTooDeeply(text)) {
        cannotOpen();
    }
    // A UTF-8 byte order mark, as some editors write it, is not part of the document.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.remove_prefix(3);
    }
    // TinyXML's UTF-8 mode steps over multi-byte sequences by their lead byte and can run past
    // the terminator of a truncated sequence; byte-wise (legacy) parsing keeps every byte as it
    // is, which is all this system's documents need. The padding keeps any step past the end
    // inside the buffer.
    std::string owned(text);
    owned.append(ParsePadding, '\0');
    auto document = std::make_unique<TiXmlDocument>();
    document->Parse(owned.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (document->Error()) {
        cannotOpen();
    }
    const TiXmlElement* root = document->RootElement();
    if (root == nullptr) {
        cannotOpen();
    }
    m_document = std::move(document);
    m_entered[0] = root;
    m_position[0] = root->FirstChildElement();
}

void XmlReader::beginElement(std::string_view name)
{
    const std::string expected(name);
    const TiXmlElement* element = m_position[static_cast<std::size_t>(m_depth)];
    if (element == nullptr) {
        if (m_depth == 0) {
            throw SerializationException("Element <" + expected + "> not found.");
        }
        throw SerializationException("Element <" + expected + "> not found inside <" +
                                     nameOf(m_entered[static_cast<std::size_t>(m_depth)]) + ">.");
    }
    const std::string found = nameOf(element);
    if (std::strncmp(found.c_str(), expected.c_str(), NameLength) != 0) {
        throw SerializationException("Invalid element. Expected: <" + expected + "> Found: <" +
                                     found + ">.");
    }
    if (m_depth >= MaxDepth) {
        throw SerializationException("Element <" + expected + "> is nested too deeply.");
    }
    ++m_depth;
    m_entered[static_cast<std::size_t>(m_depth)] = element;
    m_position[static_cast<std::size_t>(m_depth)] = element->FirstChildElement();
}

void XmlReader::endElement()
{
    if (m_depth == 0) {
        throw SerializationException("Tried to read end element outside of any element.");
    }
    const TiXmlElement* unread = m_position[static_cast<std::size_t>(m_depth)];
    if (unread != nullptr) {
        throw SerializationException(
            "Tried to read end element before finishing reading element: <" + nameOf(unread) +
            ">.");
    }
    const TiXmlElement* left = m_entered[static_cast<std::size_t>(m_depth)];
    m_entered[static_cast<std::size_t>(m_depth)] = nullptr;
    --m_depth;
    m_position[static_cast<std::size_t>(m_depth)] = left->NextSiblingElement();
}

std::string XmlReader::readText() const
{
    if (m_depth == 0) {
        throw SerializationException("Couldn't read element text outside of any element.");
    }
    const TiXmlElement* element = m_entered[static_cast<std::size_t>(m_depth)];
    const char* text = element->GetText();
    if (text == nullptr) {
        throw SerializationException("Couldn't read element text of: <" + nameOf(element) + ">.");
    }
    return text;
}

std::string XmlReader::rootName() const
{
    return m_entered[0] != nullptr ? nameOf(m_entered[0]) : std::string();
}

std::string XmlReader::valueText(std::string_view name)
{
    beginElement(name);
    std::string text = readText();
    endElement();
    return text;
}

namespace {

template <typename T> bool assignSigned(const std::string& text, T& value)
{
    if (const auto parsed = text::parseInteger(text, std::numeric_limits<T>::min(),
                                               std::numeric_limits<T>::max())) {
        value = static_cast<T>(*parsed);
        return true;
    }
    return false;
}

template <typename T> bool assignUnsigned(const std::string& text, T& value)
{
    if (const auto parsed = text::parseUnsigned(text, std::numeric_limits<T>::max())) {
        value = static_cast<T>(*parsed);
        return true;
    }
    return false;
}

template <typename T> bool assignFixed(const std::string& text, T& value, int fractionBits)
{
    if (const auto parsed = text::parseFixed(text, fractionBits, std::numeric_limits<T>::min(),
                                             std::numeric_limits<T>::max())) {
        value = static_cast<T>(*parsed);
        return true;
    }
    return false;
}

} // namespace

void XmlReader::numberRead(bool parsed, std::string_view name, const std::string& text,
                           const std::function<std::string()>& kept) const
{
    if (!parsed && !m_strictNumbers && m_invalidNumber) {
        m_invalidNumber(name, text, kept());
    }
    if (!parsed && m_strictNumbers) {
        // The text comes from the file: quote only its start.
        const std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
        throw SerializationException("Invalid number in element <" + std::string(name) + ">: \"" +
                                     shown + "\".");
    }
}

void XmlReader::readUInt32(std::string_view name, std::uint32_t& value)
{
    const std::string text = valueText(name);
    numberRead(assignUnsigned(text, value), name, text,
               [&value] { return numbers::formatInteger(value); });
}

void XmlReader::readInt32(std::string_view name, std::int32_t& value)
{
    const std::string text = valueText(name);
    numberRead(assignSigned(text, value), name, text,
               [&value] { return numbers::formatInteger(value); });
}

void XmlReader::readBool(std::string_view name, bool& value)
{
    std::int32_t number = value ? 1 : 0;
    const std::string text = valueText(name);
    numberRead(assignSigned(text, number), name, text,
               [&number] { return numbers::formatInteger(number); });
    value = number != 0;
}

void XmlReader::readUInt16(std::string_view name, std::uint16_t& value)
{
    const std::string text = valueText(name);
    numberRead(assignUnsigned(text, value), name, text,
               [&value] { return numbers::formatInteger(value); });
}

void XmlReader::readInt16(std::string_view name, std::int16_t& value)
{
    const std::string text = valueText(name);
    numberRead(assignSigned(text, value), name, text,
               [&value] { return numbers::formatInteger(value); });
}

void XmlReader::readUInt8(std::string_view name, std::uint8_t& value)
{
    const std::string text = valueText(name);
    numberRead(assignUnsigned(text, value), name, text,
               [&value] { return numbers::formatInteger(value); });
}

void XmlReader::readFixed(std::string_view name, std::int32_t& value, int fractionBits)
{
    const std::string text = valueText(name);
    numberRead(assignFixed(text, value, fractionBits), name, text,
               [&value, fractionBits] { return numbers::formatFixed(value, fractionBits); });
}

void XmlReader::readFixed(std::string_view name, std::int16_t& value, int fractionBits)
{
    const std::string text = valueText(name);
    numberRead(assignFixed(text, value, fractionBits), name, text,
               [&value, fractionBits] { return numbers::formatFixed(value, fractionBits); });
}

std::int16_t XmlReader::readCoordinate(std::string_view name, std::int16_t fallback,
                                       int fractionBits)
{
    std::int16_t value = fallback;
    readFixed(name, value, fractionBits);
    return value;
}

void XmlReader::readPoint(std::string_view name, std::int32_t& packedPoint, int fractionBits)
{
    beginElement(name);
    const std::int16_t x = readCoordinate("x", util::pointX(packedPoint), fractionBits);
    const std::int16_t y = readCoordinate("y", util::pointY(packedPoint), fractionBits);
    endElement();
    packedPoint = util::packPoint(x, y);
}

void XmlReader::readPoints(std::string_view name, std::vector<std::int32_t>& packedPoints,
                           int fractionBits, std::int32_t maxCount)
{
    beginElement(name);
    const std::string sizeText = valueText("Size");
    const auto size = text::parseInteger(sizeText, 0, maxCount);
    if (!size) {
        throw SerializationException("Invalid size of <" + std::string(name) + ">: " + sizeText +
                                     ".");
    }
    std::vector<std::int32_t> points(static_cast<std::size_t>(*size), 0);
    for (std::int32_t& point : points) {
        readPoint("e", point, fractionBits);
    }
    endElement();
    packedPoints.swap(points);
}

void XmlReader::readString(std::string_view name, std::string& value)
{
    beginElement(name);
    const TiXmlElement* element = m_entered[static_cast<std::size_t>(m_depth)];
    const char* text = element->GetText();
    std::string result = text != nullptr ? std::string(text) : std::string();
    endElement();
    value = std::move(result);
}

} // namespace quorva::io::serialization
