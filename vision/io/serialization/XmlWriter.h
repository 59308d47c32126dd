#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorva::io::serialization {

// Writes an XML document element by element: the declaration, the root "Data", and below it
// what the owner appends, printed as TinyXML prints a document. Numbers are written as C's printf
// would in the "C" locale.
//
// Text held in memory (toString, the entries of record files and test projects) is indented by
// one tab per level; files written to disk (save, saveStreamed, fileText) by four spaces per
// level, the bytes such files have always had.
//
// The text is produced as the elements are written, so a document never exists as a tree: in
// memory it costs its own length, and streamed into a file (saveStreamed) only a buffer.
class XmlWriter {
public:
    // Receives the document's text in pieces, in order.
    using Sink = std::function<void(std::string_view)>;
    enum class Indent { Tab, FourSpaces };

    // A new document in memory whose root "Data" is the current element.
    XmlWriter();
    // A new document whose text goes to the sink as it is written, indented as given; finish()
    // ends it.
    explicit XmlWriter(Sink sink, Indent indent = Indent::FourSpaces);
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
    void writeInt64(std::string_view name, std::int64_t value);   // "%lli"
    void writeBool(std::string_view name, bool value);            // "%i", 0 or 1
    void writeUInt16(std::string_view name, std::uint16_t value); // "%hu"
    void writeInt16(std::string_view name, std::int16_t value);   // "%hi"
    void writeUInt8(std::string_view name, std::uint8_t value);   // "%u"
    // value / 2^fractionBits in decimals, as many as reading it back exactly needs (six at
    // least; see text::formatFixed).
    void writeFixed(std::string_view name, std::int32_t value, int fractionBits);
    // A packed point (x low, y high, 16 bits each) as children "x" and "y", each written as
    // writeFixed writes the coordinate.
    void writePoint(std::string_view name, std::int32_t packedPoint, int fractionBits);
    // The named element holding "Size" (the count) and one "e" point element per point.
    void writePoints(std::string_view name, const std::int32_t* packedPoints, std::int32_t count,
                     int fractionBits);
    // The text unchanged (an empty text gives an empty element).
    void writeString(std::string_view name, std::string_view text);
    // One element `name` per byte, its text the byte taken as a signed 8-bit value ("%i": 200
    // is "-56"), as count calls of writeInt32 would write them; nothing for a count of 0 or
    // less. O(count), without the per-element work of the generic writers.
    void writeSignedBytes(std::string_view name, const std::uint8_t* data, std::int32_t count);

    // In memory: the document as text with a tab per level, its open elements closed.
    std::string toString() const;
    // In memory: toString's text, handed over instead of copied; the writer is finished
    // afterwards (large documents such as record entries are never held twice).
    std::string takeString();
    // In memory: the same document as save() writes it, with four spaces per level.
    std::string fileText() const;
    // In memory: writes fileText() through a temporary file in the same folder that is renamed
    // over the target. Throws quorva::io::IOException "Couldn't save file.".
    void save(const std::filesystem::path& fileName) const;

    // Streamed: closes the open elements and hands the rest of the text to the sink.
    void finish();

    // Writes a document straight into a file, through a temporary file in the same folder that
    // is renamed over the target: produce writes what stands below "Data". The text is never
    // held whole. Throws quorva::io::IOException "Couldn't save file." (or what produce throws;
    // the target is then unchanged).
    static void saveStreamed(const std::filesystem::path& fileName,
                             const std::function<void(XmlWriter&)>& produce);

private:
    enum class State { Empty, OneText, Open };
    struct Element {
        std::string name;
        State state = State::Empty;
        std::string text; // the encoded text while it is the only child
    };

    void writeValue(std::string_view name, std::string_view text);
    using LineStarts = std::vector<std::size_t>;
    void indent(std::string& out, std::size_t depth) const;
    void addChildTo(std::string& out, std::vector<Element>& open, LineStarts& lines) const;
    void close(std::string& out, std::vector<Element>& open, LineStarts& lines) const;
    std::string closedText(LineStarts& lines) const;
    void flushIfFull();

    Sink m_sink;
    std::string_view m_indent;
    std::string m_out;
    std::vector<Element> m_open; // m_open[0] is "Data"
    // In memory: where lines begin inside a text (a raw line break that TinyXML's escaping
    // passes through in "&#x...;"), so that fileText() leaves their leading tabs alone.
    LineStarts m_linesInText;
    bool m_finished = false;
};

} // namespace quorva::io::serialization
