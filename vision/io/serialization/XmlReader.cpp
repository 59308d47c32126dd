#include "vision/io/serialization/XmlReader.h"

#include "vision/io/IOException.h"
#include "vision/io/serialization/NumberText.h"
#include "vision/io/serialization/RegularFile.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/util/FixedPoint.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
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

// Compact runs: the element they are made of, how many elements make one at least, the longest
// text an element may hold, and the parsed element that stands for a run (a name no document of
// this system uses; a document that holds it anywhere is parsed without compact runs).
constexpr std::string_view RunElement = "e";
constexpr std::size_t MinRunElements = 16;
constexpr std::size_t MaxRunText = 4;
constexpr std::string_view RunStandIn = "quorva-byte-run";

// The compact form of a document: the text handed to TinyXML, with one stand-in element per
// run, and the runs' texts.
struct CompactRuns {
    std::string text;
    std::vector<std::vector<std::uint32_t>> runs;
};

bool runTextChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+';
}

// White space between the elements of a run: only what every locale's isspace() calls space.
bool runSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks the markup the way TinyXML reads it (byte-wise), far enough to know how deeply its parser
// would recurse: a '<' or "/>" inside an attribute value, a comment, a CDATA section or text
// opens and closes nothing. Where TinyXML would stop with an error the text is refused as well,
// so the two can never drift apart on a text that TinyXML goes on reading.
//
// With a CompactRuns target it also finds, inside elements, runs of at least MinRunElements
// sibling elements "<e>T</e>" (T: one to MaxRunText digits and signs, so TinyXML's text is T
// itself) apart only by white space, and replaces each by one empty stand-in element
// "<quorva-byte-run i="K" .../>" whose tag holds as many line breaks as TinyXML counts in the
// run, so that its line numbers of anything after a run stay those of the original text.
class NestingScan {
public:
    explicit NestingScan(std::string_view text, CompactRuns* compact = nullptr)
        : m_text(text.substr(0, text.find('\0'))), m_compact(compact)
    {
        if (m_compact != nullptr && m_text.find(RunStandIn) != std::string_view::npos) {
            m_compact = nullptr;
        }
    }

    // Whether the compact form differs from the text.
    bool compacted() const { return m_copied > 0; }

    // Whether the text is refused: nested too deeply, or broken where TinyXML fails as well.
    bool refused()
    {
        const bool refuse = scan();
        if (compacted()) {
            m_compact->text.append(m_text.substr(m_copied));
        }
        return refuse;
    }
    // After a refusal: whether it was the nesting, and how far the scan came.
    bool tooDeep() const { return m_tooDeep; }
    std::size_t stoppedAt() const { return m_at; }

private:
    bool scan()
    {
        while (m_at < m_text.size()) {
            if (m_text[m_at] != '<') {
                // Text runs up to the next '<'; entities never hold one.
                const std::size_t next = m_text.find('<', m_at);
                m_at = next == std::string_view::npos ? m_text.size() : next;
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
                if (m_compact != nullptr && m_depth >= 1 && m_depth < MaxParseDepth && takeRun()) {
                    continue;
                }
                bool opened = false;
                if (!elementTag(opened)) {
                    return true;
                }
                if (opened && ++m_depth > MaxParseDepth) {
                    m_tooDeep = true;
                    return true;
                }
            } else if (!skipPast(">")) { // anything else is an unknown node up to the next '>'
                return false;
            }
        }
        return false;
    }

    // One "<e>T</e>" at i: its end, and its text packed into `text`; 0 when there is none.
    std::size_t runElementAt(std::size_t i, std::uint32_t& text) const
    {
        if (at(i) != '<' || at(i + 1) != 'e' || at(i + 2) != '>') {
            return 0;
        }
        std::size_t end = i + 3;
        text = 0;
        for (std::size_t n = 0; end < m_text.size() && runTextChar(m_text[end]); ++n, ++end) {
            if (n == MaxRunText) {
                return 0;
            }
            text |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_text[end])) << (8 * n);
        }
        if (end == i + 3 || at(end) != '<' || at(end + 1) != '/' || at(end + 2) != 'e' ||
            at(end + 3) != '>') {
            return 0;
        }
        return end + 4;
    }

    // Replaces the run that starts at m_at, if there is one, by its stand-in.
    bool takeRun()
    {
        std::vector<std::uint32_t> texts;
        std::size_t lines = 0;
        std::size_t pendingLines = 0;
        std::size_t end = m_at;
        std::size_t i = m_at;
        for (;;) {
            std::uint32_t text = 0;
            const std::size_t after = runElementAt(i, text);
            if (after == 0) {
                break;
            }
            texts.push_back(text);
            lines += pendingLines;
            end = after;
            // The white space up to the next element; line breaks as TinyXML counts them ("\r\n"
            // and "\n\r" are one).
            pendingLines = 0;
            i = after;
            while (i < m_text.size() && runSpace(m_text[i])) {
                const char c = m_text[i++];
                if (c == '\r' || c == '\n') {
                    ++pendingLines;
                    const char pair = c == '\r' ? '\n' : '\r';
                    if (i < m_text.size() && m_text[i] == pair) {
                        ++i;
                    }
                }
            }
        }
        if (texts.size() < MinRunElements) {
            return false;
        }
        std::string& out = m_compact->text;
        if (m_copied == 0) {
            out.reserve(m_text.size() / 4);
        }
        out.append(m_text.substr(m_copied, m_at - m_copied));
        out += '<';
        out += RunStandIn;
        out += " i=\"";
        out += std::to_string(m_compact->runs.size());
        out += '"';
        out.append(lines, '\n');
        out += "/>";
        m_compact->runs.push_back(std::move(texts));
        m_copied = end;
        m_at = end;
        return true;
    }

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
    CompactRuns* m_compact;
    std::size_t m_at = 0;
    std::size_t m_copied = 0; // how much of the text the compact form holds
    int m_depth = 0;
    bool m_tooDeep = false;
};

// TinyXML's description of the fault, with its line where it knows it.
[[noreturn]] void parseFailed(const TiXmlDocument& document)
{
    const std::string description =
        document.ErrorDesc() != nullptr ? document.ErrorDesc() : "Couldn't parse the document.";
    if (document.ErrorRow() > 0) {
        throw SerializationException("line " + std::to_string(document.ErrorRow()) + ": " +
                                     description);
    }
    throw SerializationException(description);
}

// A text the nesting scan refused. Too deep, it is never handed to TinyXML; broken, TinyXML fails
// at the same place and says why. It is given only the text the scan has walked (of sane depth)
// and a little more for what it reads past the fault, so that whatever follows cannot make it
// recurse deeper.
[[noreturn]] void refused(std::string_view text, const NestingScan& scan)
{
    if (scan.tooDeep()) {
        throw SerializationException("Document nested too deeply.");
    }
    constexpr std::size_t ReadPastFault = 4096;
    std::string probed(text.substr(0, scan.stoppedAt() + ReadPastFault));
    probed.append(ParsePadding, '\0');
    TiXmlDocument probe;
    probe.Parse(probed.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (probe.Error()) {
        parseFailed(probe);
    }
    throw SerializationException("Couldn't parse the document.");
}

std::string nameOf(const TiXmlElement* element)
{
    const char* value = element->Value();
    return value != nullptr ? std::string(value) : std::string();
}

std::string_view runText(const std::uint32_t& packed)
{
    const char* text = reinterpret_cast<const char*>(&packed);
    std::size_t length = 0;
    while (length < sizeof(packed) && text[length] != '\0') {
        ++length;
    }
    return {text, length};
}

} // namespace

XmlReader::XmlReader() = default;

XmlReader::~XmlReader() = default;

void XmlReader::reset()
{
    m_document.reset();
    m_runs.clear();
    m_entered.fill(Cursor{});
    m_position.fill(Cursor{});
    m_depth = 0;
}

XmlReader::Cursor XmlReader::cursorAt(const TiXmlElement* element) const
{
    Cursor cursor;
    cursor.element = element;
    if (element != nullptr && !m_runs.empty() && element->ValueStr() == RunStandIn) {
        int run = -1;
        element->Attribute("i", &run);
        if (run >= 0 && static_cast<std::size_t>(run) < m_runs.size()) {
            cursor.run = run;
        }
    }
    return cursor;
}

XmlReader::Cursor XmlReader::nextSibling(const Cursor& at) const
{
    if (at.run >= 0 && at.item + 1 < m_runs[static_cast<std::size_t>(at.run)].size()) {
        Cursor next = at;
        ++next.item;
        return next;
    }
    return cursorAt(at.element->NextSiblingElement());
}

std::string XmlReader::nameOf(const Cursor& at) const
{
    return at.run >= 0 ? std::string(RunElement) : quorva::io::serialization::nameOf(at.element);
}

bool XmlReader::enteredText(std::string_view& text) const
{
    const Cursor& entered = m_entered[static_cast<std::size_t>(m_depth)];
    if (entered.run >= 0) {
        text = runText(m_runs[static_cast<std::size_t>(entered.run)][entered.item]);
        return true;
    }
    const char* value = entered.element->GetText();
    if (value == nullptr) {
        return false;
    }
    text = value;
    return true;
}

void XmlReader::load(const std::filesystem::path& fileName, std::uint64_t maxBytes)
{
    reset();
    const std::string text = RegularFile::read(fileName, maxBytes);
    try {
        parse(text);
    } catch (const SerializationException& e) {
        throw quorva::io::IOException("Couldn't parse file: " + fileName.string() + ": " +
                                      e.what());
    }
}

void XmlReader::parse(std::string_view text)
{
    reset();
    // A UTF-8 byte order mark, as some editors write it, is not part of the document.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.remove_prefix(3);
    }
    CompactRuns compact;
    NestingScan scan(text, m_compactRuns ? &compact : nullptr);
    if (scan.refused()) {
        refused(text, scan);
    }
    // TinyXML's UTF-8 mode steps over multi-byte sequences by their lead byte and can run past
    // the terminator of a truncated sequence; byte-wise (legacy) parsing keeps every byte as it
    // is, which is all this system's documents need. The padding keeps any step past the end
    // inside the buffer.
    std::string owned = scan.compacted() ? std::move(compact.text) : std::string(text);
    owned.append(ParsePadding, '\0');
    auto document = std::make_unique<TiXmlDocument>();
    document->Parse(owned.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (document->Error()) {
        parseFailed(*document);
    }
    const TiXmlElement* root = document->RootElement();
    if (root == nullptr) {
        throw SerializationException("The document holds no element.");
    }
    m_document = std::move(document);
    m_runs = std::move(compact.runs);
    m_entered[0] = cursorAt(root);
    m_position[0] = cursorAt(root->FirstChildElement());
}

void XmlReader::beginElement(std::string_view name)
{
    const std::string expected(name);
    const Cursor element = m_position[static_cast<std::size_t>(m_depth)];
    if (element.element == nullptr) {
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
    // An element of a run holds nothing but its text.
    m_position[static_cast<std::size_t>(m_depth)] =
        element.run >= 0 ? Cursor{} : cursorAt(element.element->FirstChildElement());
}

void XmlReader::endElement()
{
    if (m_depth == 0) {
        throw SerializationException("Tried to read end element outside of any element.");
    }
    const Cursor& unread = m_position[static_cast<std::size_t>(m_depth)];
    if (unread.element != nullptr) {
        throw SerializationException(
            "Tried to read end element before finishing reading element: <" + nameOf(unread) +
            ">.");
    }
    const Cursor left = m_entered[static_cast<std::size_t>(m_depth)];
    m_entered[static_cast<std::size_t>(m_depth)] = Cursor{};
    --m_depth;
    m_position[static_cast<std::size_t>(m_depth)] = nextSibling(left);
}

std::string XmlReader::readText() const
{
    if (m_depth == 0) {
        throw SerializationException("Couldn't read element text outside of any element.");
    }
    std::string_view text;
    if (!enteredText(text)) {
        throw SerializationException("Couldn't read element text of: <" +
                                     nameOf(m_entered[static_cast<std::size_t>(m_depth)]) + ">.");
    }
    return std::string(text);
}

XmlReader::Mark XmlReader::mark() const
{
    const Cursor& at = m_position[static_cast<std::size_t>(m_depth)];
    Mark mark;
    mark.depth = m_depth;
    mark.element = at.element;
    mark.run = at.run;
    mark.item = at.item;
    return mark;
}

void XmlReader::restore(const Mark& mark)
{
    if (mark.depth < 0 || mark.depth > m_depth) {
        throw SerializationException("Invalid operation");
    }
    for (int d = mark.depth + 1; d <= m_depth; ++d) {
        m_entered[static_cast<std::size_t>(d)] = Cursor{};
        m_position[static_cast<std::size_t>(d)] = Cursor{};
    }
    m_depth = mark.depth;
    m_position[static_cast<std::size_t>(m_depth)] = Cursor{mark.element, mark.run, mark.item};
}

std::string XmlReader::nextName() const
{
    const Cursor& at = m_position[static_cast<std::size_t>(m_depth)];
    return at.element != nullptr ? nameOf(at) : std::string();
}

bool XmlReader::skipElement()
{
    Cursor& at = m_position[static_cast<std::size_t>(m_depth)];
    if (at.element == nullptr) {
        return false;
    }
    at = nextSibling(at);
    return true;
}

std::string XmlReader::rootName() const
{
    return m_entered[0].element != nullptr ? nameOf(m_entered[0]) : std::string();
}

std::int32_t XmlReader::readRunTexts(std::string_view name, std::int32_t count,
                                     const std::function<void(std::string_view)>& take)
{
    // What beginElement would refuse is left to it, so that it says why.
    if (name != RunElement || m_depth >= MaxDepth) {
        return 0;
    }
    Cursor& at = m_position[static_cast<std::size_t>(m_depth)];
    std::int32_t read = 0;
    while (read < count && at.run >= 0) {
        const std::string_view text = runText(m_runs[static_cast<std::size_t>(at.run)][at.item]);
        at = nextSibling(at);
        ++read;
        take(text);
    }
    return read;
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

void XmlReader::numberRefused(std::string_view name, const std::string& text,
                              const std::function<std::string()>& kept) const
{
    if (m_strictNumbers) {
        throw invalidNumber(name, text);
    }
    if (m_invalidNumber) {
        m_invalidNumber(name, text, kept());
    }
}

SerializationException XmlReader::invalidNumber(std::string_view element, std::string_view text)
{
    // The text comes from the file: quote only its start.
    const std::string shown =
        text.size() > 40 ? std::string(text.substr(0, 40)) + "..." : std::string(text);
    return SerializationException("Invalid number in element <" + std::string(element) + ">: \"" +
                                  shown + "\".");
}

void XmlReader::readUInt32(std::string_view name, std::uint32_t& value)
{
    const std::string text = valueText(name);
    if (!assignUnsigned(text, value)) {
        numberRefused(name, text, [&value] { return numbers::formatInteger(value); });
    }
}

void XmlReader::readInt32(std::string_view name, std::int32_t& value)
{
    const std::string text = valueText(name);
    if (!assignSigned(text, value)) {
        numberRefused(name, text, [&value] { return numbers::formatInteger(value); });
    }
}

void XmlReader::readInt64(std::string_view name, std::int64_t& value)
{
    const std::string text = valueText(name);
    if (!assignSigned(text, value)) {
        numberRefused(name, text, [&value] { return numbers::formatInteger(value); });
    }
}

void XmlReader::readBool(std::string_view name, bool& value)
{
    std::int32_t number = value ? 1 : 0;
    const std::string text = valueText(name);
    if (!assignSigned(text, number)) {
        numberRefused(name, text, [&number] { return numbers::formatInteger(number); });
    }
    value = number != 0;
}

void XmlReader::readUInt16(std::string_view name, std::uint16_t& value)
{
    const std::string text = valueText(name);
    if (!assignUnsigned(text, value)) {
        numberRefused(name, text, [&value] { return numbers::formatInteger(value); });
    }
}

void XmlReader::readInt16(std::string_view name, std::int16_t& value)
{
    const std::string text = valueText(name);
    if (!assignSigned(text, value)) {
        numberRefused(name, text, [&value] { return numbers::formatInteger(value); });
    }
}

void XmlReader::readUInt8(std::string_view name, std::uint8_t& value)
{
    const std::string text = valueText(name);
    if (!assignUnsigned(text, value)) {
        numberRefused(name, text, [&value] { return numbers::formatInteger(value); });
    }
}

void XmlReader::readFixed(std::string_view name, std::int32_t& value, int fractionBits)
{
    const std::string text = valueText(name);
    if (!assignFixed(text, value, fractionBits)) {
        numberRefused(name, text,
                      [&value, fractionBits] { return numbers::formatFixed(value, fractionBits); });
    }
}

void XmlReader::readFixed(std::string_view name, std::int16_t& value, int fractionBits)
{
    const std::string text = valueText(name);
    if (!assignFixed(text, value, fractionBits)) {
        numberRefused(name, text,
                      [&value, fractionBits] { return numbers::formatFixed(value, fractionBits); });
    }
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
    std::string_view text;
    std::string result = enteredText(text) ? std::string(text) : std::string();
    endElement();
    value = std::move(result);
}

} // namespace quorva::io::serialization
