/*
 * Builds XML text by appending to one string while a stack of open elements remembers what has not
 * been printed yet. Starting an element prints nothing for it: its tag waits until a child arrives
 * or it closes, because only then is it known whether it fits on one line. The value writers all
 * end in that begin, text, end sequence, except the signed byte run, which copies ready-made
 * lines. With a sink, the string is a buffer handed on when large enough; without one, it holds
 * the document until it is copied, taken or saved. Once finished, the stack is empty and new
 * elements are refused.
 */
#include "vision/io/serialization/XmlWriter.h"

#include "vision/io/serialization/AtomicFile.h"
#include "vision/io/serialization/NumberText.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/util/FixedPoint.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace quorva::io::serialization {

namespace {

constexpr std::string_view Declaration = "<?xml version=\"1.0\" ?>\n";
constexpr std::size_t FlushSize = 64 * 1024;
constexpr std::string_view TabIndent = "\t";
constexpr std::string_view FileIndent = "    ";

// Appends an encoded text and notes where a line begins inside it.
void appendText(std::string& out, std::string_view text, std::vector<std::size_t>& lines)
{
    // The recorded offset counts from the start of out, not of the text. With 10 bytes already in
    // out, appending "a\nb" finds the break at 1 and records 12, the position of "b".
    const std::size_t start = out.size();
    out += text;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
        lines.push_back(start + at + 1);
    }
}

// The tab-indented text with four spaces in place of each indenting tab; lines that begin inside
// a text keep their bytes.
std::string withFileIndent(std::string_view text, const std::vector<std::size_t>& linesInText)
{
    std::string out;
    // Each replaced tab adds three bytes, so the extra quarter is an estimate; the string still
    // grows if the nesting needs more.
    out.reserve(text.size() + text.size() / 4);
    auto inText = linesInText.begin();
    std::size_t line = 0;
    while (line < text.size()) {
        // One forward pass is enough because the offsets were recorded while the text only grew,
        // so they are in ascending order, as are the line starts visited here.
        while (inText != linesInText.end() && *inText < line) {
            ++inText;
        }
        std::size_t at = line;
        // A line start found in the list belongs to a text's content, so its tabs are data. On any
        // other line the leading tabs are indentation: two tabs become eight spaces.
        if (inText == linesInText.end() || *inText != line) {
            for (; at < text.size() && text[at] == '\t'; ++at) {
                out += FileIndent;
            }
        }
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        out.append(text.substr(at, next - at));
        line = next;
    }
    return out;
}

// Text as TinyXML escapes it when it prints a document, so files keep their bytes.
std::string encoded(std::string_view text)
{
    std::string result;
    TiXmlBase::EncodeString(std::string(text), &result);
    return result;
}

} // namespace

XmlWriter::XmlWriter() : m_indent(TabIndent)
{
    m_out += Declaration;
    // The root goes on the stack without being printed, so a document that gets no content closes
    // as a single "<Data />".
    m_open.push_back(Element{"Data", State::Empty, {}});
}

// The delegated constructor only fills the buffer and prints no indentation, so setting the sink
// and the indent afterwards still covers the whole document.
XmlWriter::XmlWriter(Sink sink, Indent indent) : XmlWriter()
{
    m_sink = std::move(sink);
    m_indent = indent == Indent::Tab ? TabIndent : FileIndent;
}

XmlWriter::~XmlWriter() = default;

void XmlWriter::indent(std::string& out, std::size_t depth) const
{
    for (std::size_t i = 0; i < depth; ++i) {
        out += m_indent;
    }
}

// The element on top of `open` gets a child: its start tag (and a text held back while it was
// the only child) goes out now, as a printer does for an element with more than one text child.
void XmlWriter::addChildTo(std::string& out, std::vector<Element>& open, LineStarts& lines) const
{
    Element& parent = open.back();
    const std::size_t depth = open.size() - 1;
    // The start tag is already out, and printing it again for a second child would duplicate it.
    if (parent.state == State::Open) {
        return;
    }
    indent(out, depth);
    out += '<';
    out += parent.name;
    out += ">\n";
    if (parent.state == State::OneText) {
        indent(out, depth + 1);
        appendText(out, parent.text, lines);
        out += '\n';
        parent.text.clear();
    }
    parent.state = State::Open;
}

// Prints what is still owed for the top element and pops it. An Open element owes just its end tag
// on a line of its own; the other two states have printed nothing yet and go out whole. The stack
// must not be empty.
void XmlWriter::close(std::string& out, std::vector<Element>& open, LineStarts& lines) const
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
        appendText(out, element.text, lines);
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
        // The sink gets a view of the buffer that is cleared right after, so it has to use or copy
        // the bytes before it returns.
        m_sink(m_out);
        m_out.clear();
    }
}

void XmlWriter::beginElement(std::string_view name)
{
    if (m_finished) {
        throw SerializationException("Couldn't create element: <" + std::string(name) + ">.");
    }
    // Must run before the push, since it works on the top of the stack, which here still has to be
    // the parent.
    addChildTo(m_out, m_open, m_linesInText);
    m_open.push_back(Element{std::string(name), State::Empty, {}});
    flushIfFull();
}

void XmlWriter::writeText(std::string_view text)
{
    if (m_finished) {
        return;
    }
    Element& parent = m_open.back();
    // A first text is held back, since a later sibling decides its layout: alone it gives
    // "<a>t</a>", otherwise it moves to its own line below "<a>".
    if (parent.state == State::Empty) {
        parent.text = encoded(text);
        parent.state = State::OneText;
        return;
    }
    addChildTo(m_out, m_open, m_linesInText);
    indent(m_out, m_open.size());
    appendText(m_out, encoded(text), m_linesInText);
    m_out += '\n';
    flushIfFull();
}

void XmlWriter::endElement()
{
    // A size of 1 is the root alone, which only finishing closes; a size of 0 is a writer that has
    // already finished.
    if (m_open.size() <= 1) {
        throw SerializationException("Tried to end the root element.");
    }
    close(m_out, m_open, m_linesInText);
    flushIfFull();
}

void XmlWriter::writeValue(std::string_view name, std::string_view text)
{
    beginElement(name);
    // An empty text would still switch the element to OneText and print "<a></a>"; skipping it
    // keeps the "<a />" form.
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

void XmlWriter::writeInt64(std::string_view name, std::int64_t value)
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
    // Checked before anything is written, so a rejected array leaves the document as it was. A
    // null pointer with a count of 0 passes and gives an element holding just a "Size" of 0.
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

void XmlWriter::writeSignedBytes(std::string_view name, const std::uint8_t* data,
                                 std::int32_t count)
{
    if (count <= 0 || data == nullptr) {
        return;
    }
    if (m_finished) {
        throw SerializationException("Couldn't create element: <" + std::string(name) + ">.");
    }
    // One call serves the whole run: after it the parent is Open, and the lines below can be
    // appended directly without pushing an element for each byte.
    addChildTo(m_out, m_open, m_linesInText);
    // The line of each of the 256 values, as closing an element with one text prints it.
    std::array<std::string, 256> lines;
    std::string prefix;
    indent(prefix, m_open.size());
    for (int value = 0; value < 256; ++value) {
        std::string& line = lines[static_cast<std::size_t>(value)];
        line = prefix;
        line += '<';
        line += name;
        line += '>';
        // The cast makes the table index signed: 127 stays "127", 128 becomes "-128" and 255
        // becomes "-1".
        line += text::formatInteger(static_cast<std::int8_t>(value));
        line += "</";
        line += name;
        line += ">\n";
    }
    if (!m_sink) {
        // One allocation for the whole run instead of repeated growth.
        std::size_t total = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            total += lines[data[i]].size();
        }
        m_out.reserve(m_out.size() + total);
    }
    // In pieces, so that a streamed document never holds more than a flush's worth.
    constexpr std::int32_t Piece = 4096;
    // The buffer is checked once per piece, so it can pass FlushSize before it is handed on.
    // Directly below the root with four spaces, a line "<b>-56</b>" takes 15 bytes and a piece of
    // them 61440; from an empty buffer that stays below 65536, and the second piece triggers the
    // flush.
    for (std::int32_t start = 0; start < count; start += Piece) {
        const std::int32_t end = std::min(count, start + Piece);
        std::size_t length = 0;
        for (std::int32_t i = start; i < end; ++i) {
            length += lines[data[i]].size();
        }
        std::size_t at = m_out.size();
        m_out.resize(at + length);
        // Taken after the resize, which may move the string's storage.
        char* out = m_out.data();
        for (std::int32_t i = start; i < end; ++i) {
            const std::string& line = lines[data[i]];
            std::memcpy(out + at, line.data(), line.size());
            at += line.size();
        }
        flushIfFull();
    }
}

std::string XmlWriter::closedText(LineStarts& lines) const
{
    // Closing works on copies of the text and the stack, so the writer can go on adding elements
    // afterwards. Offsets in m_linesInText stay valid for the copy, as it starts with the same
    // bytes.
    std::string out = m_out;
    std::vector<Element> open = m_open;
    while (!open.empty()) {
        close(out, open, lines);
    }
    return out;
}

std::string XmlWriter::toString() const
{
    LineStarts lines;
    return closedText(lines);
}

std::string XmlWriter::takeString()
{
    if (m_sink) {
        return toString();
    }
    while (!m_open.empty()) {
        close(m_out, m_open, m_linesInText);
    }
    m_finished = true;
    m_linesInText.clear();
    std::string text = std::move(m_out);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    m_out.clear();
    return text;
}

std::string XmlWriter::fileText() const
{
    // Starts from the recorded offsets because closing may append a held text with line breaks of
    // its own, which must be added to the list before the tabs are replaced.
    LineStarts lines = m_linesInText;
    const std::string text = closedText(lines);
    if (m_indent == FileIndent) {
        return text;
    }
    return withFileIndent(text, lines);
}

void XmlWriter::save(const std::filesystem::path& fileName) const
{
    AtomicFile::save(fileName, fileText());
}

void XmlWriter::finish()
{
    if (m_finished) {
        return;
    }
    while (!m_open.empty()) {
        close(m_out, m_open, m_linesInText);
    }
    // Set before the sink is called, so a further call returns early and never hands over the
    // ending twice, even if the sink throws.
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
        // The destructor does not finish the document, so this call is what delivers the buffered
        // rest and the closing tags. If produce throws, it is skipped and the exception leaves the
        // callback.
        writer.finish();
    });
}

} // namespace quorva::io::serialization
