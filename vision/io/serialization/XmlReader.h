#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vision/io/serialization/SerializationException.h"

class TiXmlDocument;
class TiXmlElement;

namespace quorva::io::serialization {

// Reads an XML document strictly in order: every element must stand at the place where the
// writer put it. The root's name is not checked. Failures are SerializationException naming the
// element; number texts that do not parse (or do not fit the target) leave the target unchanged.
class XmlReader {
public:
    // Nesting levels below the root that the reader follows.
    static constexpr int MaxDepth = 32;
    // Default bound of a point array's Size (the points of one outline).
    static constexpr std::int32_t MaxPoints = 1024;

    XmlReader();
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Files larger than this are refused by load before anything is read.
    static constexpr std::uint64_t MaxFileBytes = 256u * 1024u * 1024u;

    // Replaces the document by the file's, which must be a regular file of at most maxBytes.
    // Throws quorva::io::IOException naming the file: "Couldn't open file: <name>: <reason>."
    // (see RegularFile) or "Couldn't parse file: <name>: " and parse's message. The reader is
    // then empty.
    void load(const std::filesystem::path& fileName, std::uint64_t maxBytes = MaxFileBytes);
    // As load, from text in memory. Text that is not well-formed XML throws
    // SerializationException with TinyXML's description of the fault, led by "line <n>: " where
    // TinyXML knows the line; a document without any element throws as well.
    void parse(std::string_view text);

    // Enters the element at the current position, which must carry exactly this name.
    void beginElement(std::string_view name);
    // Leaves the entered element, whose children must all have been read.
    void endElement();
    // The text of the entered element; throws when it has none.
    std::string readText() const;

    // With strict numbers on, a number text that does not parse or does not fit its target is a
    // SerializationException instead of leaving the target unchanged. Off by default.
    void setStrictNumbers(bool on) { m_strictNumbers = on; }
    bool strictNumbers() const { return m_strictNumbers; }
    // Holds the reader to strict numbers (when `strict`) for its lifetime; the reader's setting
    // comes back afterwards, also when a read throws.
    class StrictNumbers {
    public:
        explicit StrictNumbers(XmlReader& reader, bool strict = true)
            : m_reader(reader), m_before(reader.strictNumbers())
        {
            if (strict) {
                reader.setStrictNumbers(true);
            }
        }
        ~StrictNumbers() { m_reader.setStrictNumbers(m_before); }
        StrictNumbers(const StrictNumbers&) = delete;
        StrictNumbers& operator=(const StrictNumbers&) = delete;

    private:
        XmlReader& m_reader;
        const bool m_before;
    };
    // What a strict reader throws for a number text it cannot take.
    static SerializationException invalidNumber(std::string_view element, std::string_view text);

    // Without strict numbers, told of every number text that does not parse or does not fit its
    // target: the element's name, the text, and the value the target keeps, as text.
    using InvalidNumberHandler = std::function<void(
        std::string_view element, const std::string& text, const std::string& kept)>;
    void setInvalidNumberHandler(InvalidNumberHandler handler)
    {
        m_invalidNumber = std::move(handler);
    }

    // Where the reader stands. The document is a tree that reading never consumes, so a read
    // that failed part-way can be undone by going back to a mark taken before it.
    class Mark {
        friend class XmlReader;
        int depth = 0;
        const TiXmlElement* element = nullptr;
        std::int32_t run = -1;
        std::uint32_t item = 0;
    };
    Mark mark() const;
    // Back to the mark, which must have been taken at this depth or a shallower one that the
    // reads since have not left.
    void restore(const Mark& mark);
    // The name of the element at the current position; "" when every element of this level
    // has been read.
    std::string nextName() const;
    // Steps over the element at the current position without reading it; false when there is
    // none.
    bool skipElement();

    // Name of the root element ("" without a document).
    std::string rootName() const;
    int depth() const { return m_depth; }

    // Long runs of sibling elements "e" that hold nothing but a short text of digits and signs
    // (the pixel bytes of images, one element per byte) are kept as a compact table of their
    // texts instead of one parsed element each. They read exactly as parsed elements would,
    // through every reader; readRunTexts takes them in bulk. On by default; off, every element
    // is parsed (the form the compact one is checked against). Applies from the next parse.
    void setCompactRuns(bool on) { m_compactRuns = on; }
    // Reads up to count consecutive elements named `name` from such a run, as readString would
    // one by one, and hands each text to take once its element has been left. Stops at the
    // first element that is not part of a run (which the caller then reads the usual way).
    // Returns how many elements were read. O(count).
    std::int32_t readRunTexts(std::string_view name, std::int32_t count,
                              const std::function<void(std::string_view)>& take);
    // How many runs the current document keeps compact.
    std::size_t compactRunCount() const { return m_runs.size(); }

    // Value readers: enter the named element, read its text, leave it.
    void readUInt32(std::string_view name, std::uint32_t& value);
    void readInt32(std::string_view name, std::int32_t& value);
    void readInt64(std::string_view name, std::int64_t& value);
    // Any non-zero integer is true.
    void readBool(std::string_view name, bool& value);
    void readUInt16(std::string_view name, std::uint16_t& value);
    void readInt16(std::string_view name, std::int16_t& value);
    void readUInt8(std::string_view name, std::uint8_t& value);
    // Fixed point with fractionBits fraction bits, rounded to the nearest unit.
    void readFixed(std::string_view name, std::int32_t& value, int fractionBits);
    void readFixed(std::string_view name, std::int16_t& value, int fractionBits);
    // A packed point from children "x" and "y".
    void readPoint(std::string_view name, std::int32_t& packedPoint, int fractionBits);
    // "Size" (0..maxCount, else SerializationException) and that many "e" points. The target
    // is replaced only when the whole array has been read.
    void readPoints(std::string_view name, std::vector<std::int32_t>& packedPoints,
                    int fractionBits, std::int32_t maxCount = MaxPoints);
    // The element's text; an element without text is the empty string.
    void readString(std::string_view name, std::string& value);

private:
    // An element of the document: a parsed one, or one of a compact run (the parsed element
    // that stands for the run, the run and the element's place in it).
    struct Cursor {
        const TiXmlElement* element = nullptr;
        std::int32_t run = -1;
        std::uint32_t item = 0;
    };

    std::string valueText(std::string_view name);
    // A number text that did not parse or fit: refused with strict numbers, else reported.
    void numberRefused(std::string_view name, const std::string& text,
                       const std::function<std::string()>& kept) const;
    std::int16_t readCoordinate(std::string_view name, std::int16_t fallback, int fractionBits);
    void reset();
    Cursor cursorAt(const TiXmlElement* element) const;
    Cursor nextSibling(const Cursor& at) const;
    std::string nameOf(const Cursor& at) const;
    // The text of the entered element; false when it has none.
    bool enteredText(std::string_view& text) const;

    std::unique_ptr<TiXmlDocument> m_document;
    // Texts of the compact runs, up to four characters each, packed and padded with NUL.
    std::vector<std::vector<std::uint32_t>> m_runs;
    // m_entered[d] is the element whose children are read at depth d (the root at depth 0);
    // m_position[d] the next child to read there, null when all have been read.
    std::array<Cursor, MaxDepth + 1> m_entered{};
    std::array<Cursor, MaxDepth + 1> m_position{};
    int m_depth = 0;
    bool m_strictNumbers = false;
    bool m_compactRuns = true;
    InvalidNumberHandler m_invalidNumber;
};

} // namespace quorva::io::serialization
