/*
 * Checks the XML writer and reader against each other and against TinyXML, together with the file
 * saving they rest on. Many tests write values with an XmlWriter, parse its text with an XmlReader
 * and compare what comes back; others parse hand-written text and compare exact values or error
 * messages. The reader moves through a document in order, so the reads of a test have to follow
 * the order of the elements. The file tests work in temporary folders and look at what is left
 * there afterwards, with child processes where a save has to be killed or must run beside a held
 * lock.
 */
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

#include "vision/io/IOException.h"
#include "vision/io/serialization/AtomicFile.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/util/FixedPoint.h"

#include "tests/support/CommaDecimalLocale.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

using quorva::io::IOException;
using quorva::io::serialization::AtomicFile;
using quorva::io::serialization::SerializationException;
using quorva::io::serialization::XmlReader;
using quorva::io::serialization::XmlWriter;

namespace {

// Text of the single value element that `write` puts below the root.
std::string valueTextOf(const std::function<void(XmlWriter&)>& write)
{
    XmlWriter writer;
    // The callback has to write one element named "V", because the reader asks for that name next.
    write(writer);
    XmlReader reader;
    reader.parse(writer.toString());
    reader.beginElement("V");
    std::string text = reader.readText();
    reader.endElement();
    return text;
}

// One save and load of a fixed-point value. The result starts at 0, so for any other value a text
// that the lenient reader refuses shows up as a difference.
std::int32_t fixedCycle(std::int32_t value, int bits)
{
    XmlWriter writer;
    writer.writeFixed("V", value, bits);
    XmlReader reader;
    reader.parse(writer.toString());
    std::int32_t read = 0;
    reader.readFixed("V", read, bits);
    return read;
}

// Turns the outcome into text so that a missing exception gives a readable mismatch. Exceptions of
// other types are not caught here and fail the calling test.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SerializationException& e) {
        return e.what();
    }
    return "<no exception>";
}

// A scratch folder removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorva-xml-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string, and that
        // string holds the real path afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }
    // The order of a directory iteration is unspecified, so tests that expect more than one name
    // sort the result first.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            out.push_back(entry.path().filename().string());
        }
        return out;
    }

private:
    std::filesystem::path m_path;
};

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string and no error.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(XmlWriter, NumberTexts)
{
    struct Row {
        const char* name;
        std::function<void(XmlWriter&)> write;
        const char* text;
    };
    // The fixed-point texts are the integer divided by two to the power of the bits, with six
    // decimals: 1550 / 32768 = 0.0473022 gives "0.047302". In Q30, 10737418 lies just below 0.01
    // and rounds to "0.010000". The text is compared after parsing, so in the markup row the
    // escapes are already undone.
    const std::vector<Row> rows = {
        {"Q15 one", [](XmlWriter& w) { w.writeFixed("V", 32768, 15); }, "1.000000"},
        {"Q30 0.01", [](XmlWriter& w) { w.writeFixed("V", 10737418, 30); }, "0.010000"},
        {"Q15 min polygon size", [](XmlWriter& w) { w.writeFixed("V", 1550, 15); }, "0.047302"},
        {"Q15 half", [](XmlWriter& w) { w.writeFixed("V", 16384, 15); }, "0.500000"},
        {"Q14 minus quarter", [](XmlWriter& w) { w.writeFixed("V", -4096, 14); }, "-0.250000"},
        {"Q28 0.03", [](XmlWriter& w) { w.writeFixed("V", 8053064, 28); }, "0.030000"},
        {"Q15 int32 min", [](XmlWriter& w) { w.writeFixed("V", INT32_MIN, 15); }, "-65536.000000"},
        {"int32 min", [](XmlWriter& w) { w.writeInt32("V", INT32_MIN); }, "-2147483648"},
        {"uint32 max", [](XmlWriter& w) { w.writeUInt32("V", 4294967295U); }, "4294967295"},
        {"int16 min", [](XmlWriter& w) { w.writeInt16("V", -32768); }, "-32768"},
        {"uint16 max", [](XmlWriter& w) { w.writeUInt16("V", 65535); }, "65535"},
        {"uint8 max", [](XmlWriter& w) { w.writeUInt8("V", 255); }, "255"},
        {"bool true", [](XmlWriter& w) { w.writeBool("V", true); }, "1"},
        {"bool false", [](XmlWriter& w) { w.writeBool("V", false); }, "0"},
        {"string with markup", [](XmlWriter& w) { w.writeString("V", "a<b>&\"c\""); },
         "a<b>&\"c\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(valueTextOf(row.write), row.text);
    }
}

TEST(XmlWriter, DocumentShape)
{
    XmlWriter writer;
    writer.beginElement("Quorva");
    // The packed halves are x and y in that order: 16384 / 32768 = 0.5 and -8192 / 32768 = -0.25.
    writer.writePoint("GripPoint", quorva::util::packPoint(16384, -8192), 15);
    writer.endElement();
    // In memory one tab per level; as a file four spaces, the bytes saved files have always had.
    EXPECT_EQ(writer.toString(), "<?xml version=\"1.0\" ?>\n"
                                 "<Data>\n"
                                 "\t<Quorva>\n"
                                 "\t\t<GripPoint>\n"
                                 "\t\t\t<x>0.500000</x>\n"
                                 "\t\t\t<y>-0.250000</y>\n"
                                 "\t\t</GripPoint>\n"
                                 "\t</Quorva>\n"
                                 "</Data>\n");
    EXPECT_EQ(writer.fileText(), "<?xml version=\"1.0\" ?>\n"
                                 "<Data>\n"
                                 "    <Quorva>\n"
                                 "        <GripPoint>\n"
                                 "            <x>0.500000</x>\n"
                                 "            <y>-0.250000</y>\n"
                                 "        </GripPoint>\n"
                                 "    </Quorva>\n"
                                 "</Data>\n");
    // The one element that was begun is already closed. The root belongs to the writer itself, so
    // the caller cannot end it.
    EXPECT_THROW(writer.endElement(), SerializationException);
}

// The writer produces text as it goes instead of building a tree; its bytes must stay those of
// TinyXML's printer, in memory (tab indent, and four spaces as a file) and streamed (either
// indent), for every shape a document can take.
TEST(XmlWriter, TextIsTinyXmlsPrintInMemoryAndStreamed)
{
    // One call on the writer. A document is a list of such steps, replayed on the TinyXML tree and
    // on three writers side by side; the value of an End step is not used.
    struct Step {
        enum Kind { Begin, Text, End } kind;
        const char* value;
    };
    using S = Step;
    const std::vector<std::vector<Step>> documents = {
        {},
        {{S::Begin, "A"}, {S::End, ""}},
        {{S::Begin, "A"}, {S::Text, "one"}, {S::End, ""}},
        {{S::Begin, "A"}, {S::Text, ""}, {S::End, ""}},
        {{S::Begin, "A"}, {S::Text, "a<b>&\"c\"'\x01\n&#x41;"}, {S::End, ""}},
        // TinyXML passes "&#x...;" through unescaped, line breaks and tabs included: the file
        // form must leave the tab after such a break as it is.
        {{S::Begin, "A"},
         {S::Text, "&#x\n\tB;"},
         {S::Text, "&#x\n\t\tC;"},
         {S::Begin, "B"},
         {S::Text, "&#x\n\tD;"},
         {S::End, ""},
         {S::End, ""}},
        {{S::Begin, "A"}, {S::Text, "t1"}, {S::Text, "t2"}, {S::End, ""}},
        {{S::Begin, "A"},
         {S::Text, "t1"},
         {S::Begin, "B"},
         {S::End, ""},
         {S::Text, "t2"},
         {S::End, ""}},
        {{S::Begin, "A"},
         {S::Begin, "B"},
         {S::Begin, "C"},
         {S::Text, "x"},
         {S::End, ""},
         {S::Begin, "D"},
         {S::End, ""},
         {S::End, ""},
         {S::End, ""},
         {S::Text, "root text"}},
        {{S::Begin, "A"}, {S::Begin, "B"}}, // left open: toString closes them
    };
    for (std::size_t d = 0; d < documents.size(); ++d) {
        SCOPED_TRACE("document " + std::to_string(d));
        TiXmlDocument tree;
        // With empty encoding and standalone values TinyXML prints the version alone, which is the
        // declaration the writer produces.
        tree.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
        // InsertEndChild stores a copy and returns a pointer to it, so current points into the
        // tree and not at the temporary.
        TiXmlNode* current = tree.InsertEndChild(TiXmlElement("Data"));
        XmlWriter memory;
        std::string streamed;
        // The sink appends to a string outside the writer, so the string is declared first and
        // outlives it. Without an indent argument the streamed form uses four spaces, as a file
        // does.
        XmlWriter stream([&streamed](std::string_view piece) { streamed += piece; });
        std::string streamedTabs;
        XmlWriter streamTabs([&streamedTabs](std::string_view piece) { streamedTabs += piece; },
                             XmlWriter::Indent::Tab);
        for (const Step& step : documents[d]) {
            switch (step.kind) {
            case Step::Begin:
                current = current->InsertEndChild(TiXmlElement(step.value));
                memory.beginElement(step.value);
                stream.beginElement(step.value);
                streamTabs.beginElement(step.value);
                break;
            case Step::Text:
                current->InsertEndChild(TiXmlText(step.value));
                memory.writeText(step.value);
                stream.writeText(step.value);
                streamTabs.writeText(step.value);
                break;
            case Step::End:
                // Going up mirrors endElement. The step lists never end more elements than they
                // began, so current does not climb above the root element.
                current = current->Parent();
                memory.endElement();
                stream.endElement();
                streamTabs.endElement();
                break;
            }
        }
        TiXmlPrinter spaces;
        spaces.SetIndent("    ");
        tree.Accept(&spaces);
        TiXmlPrinter tabs;
        tabs.SetIndent("\t");
        tree.Accept(&tabs);
        // Both texts are taken from the same writer, one after the other, so asking for the first
        // must not change what the second returns, even when elements are still open.
        EXPECT_EQ(memory.toString(), tabs.Str());
        EXPECT_EQ(memory.fileText(), spaces.Str());
        // The last document leaves two elements open, and the streamed text must still equal the
        // complete print. It can therefore be compared only after finish has written what was
        // outstanding.
        stream.finish();
        EXPECT_EQ(streamed, spaces.Str());
        streamTabs.finish();
        EXPECT_EQ(streamedTabs, tabs.Str());
    }
}

TEST(XmlWriter, StreamedSaveWritesTheDocumentOrLeavesTheTargetAlone)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    // The folder is emptied first, since an earlier process may have had the same id.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("quorva_xml_stream_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto target = dir / "doc.xml";
    // 20000 short elements come to about 400 KB of text, so a failure at the end of the producer
    // comes after a large document has already been written out.
    const auto produce = [](XmlWriter& w) {
        w.beginElement("Big");
        for (std::int32_t i = 0; i < 20000; ++i) {
            w.writeInt32("e", i);
        }
        w.endElement();
    };
    XmlWriter::saveStreamed(target, produce);
    XmlWriter memory;
    produce(memory);
    EXPECT_EQ(fileText(target), memory.fileText());

    // The producer finishes the whole document and throws only then. The caller must get the
    // producer's own exception, and the target must still hold the first document, which the next
    // check compares byte for byte.
    EXPECT_THROW(XmlWriter::saveStreamed(target,
                                         [&](XmlWriter& w) {
                                             produce(w);
                                             throw std::runtime_error("disk gone");
                                         }),
                 std::runtime_error);
    EXPECT_EQ(fileText(target), memory.fileText());
    // Counts the entries of the folder: the target itself is the one allowed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary left behind";
    std::filesystem::remove_all(dir);
}

TEST(XmlReader, FixedPointReadsBackUnchangedAndStaysStable)
{
    const std::vector<std::int32_t> values = {
        0,      1,        -1,        -4096,     4096,       16384,      -16384,         32767,
        -32768, 1550,     -1550,     12345,     -12345,     819,        -819,           51472,
        -51472, 32768001, -32768001, 123456789, -123456789, 2147483647, -2147483647 - 1};
    // Six decimals are enough here: the text is off by at most 0.0000005, which in Q15 is
    // 0.0000005 * 32768 = 0.016 of a step, so rounding to the nearest step gives the old value
    // back.
    for (const int bits : {14, 15}) {
        for (const std::int32_t value : values) {
            SCOPED_TRACE(std::to_string(value) + " Q" + std::to_string(bits));
            std::int32_t current = value;
            // Each cycle starts from the result of the one before, so a drift of one step per save
            // would add up and be seen.
            for (int cycle = 0; cycle < 5; ++cycle) {
                current = fixedCycle(current, bits);
                EXPECT_EQ(current, value) << "cycle " << cycle;
            }
        }
    }
    // Q28 and Q30 carry more bits than six decimals: the first read settles on a value that every
    // later save and load keeps.
    const std::vector<std::int32_t> fine = {10737418,   -10737418,       53687091,   -53687091,
                                            8053064,    -8053064,        1073741823, -1073741824,
                                            2147483647, -2147483647 - 1, 123456789};
    for (const int bits : {28, 30}) {
        for (const std::int32_t value : fine) {
            SCOPED_TRACE(std::to_string(value) + " Q" + std::to_string(bits));
            const std::int32_t settled = fixedCycle(value, bits);
            // The first read may move the value by one unit of the sixth decimal at most: about
            // 1074 steps in Q30 and 268 in Q28.
            EXPECT_NEAR(static_cast<double>(settled), static_cast<double>(value),
                        std::ldexp(1.0, bits) * 1e-6);
            std::int32_t current = settled;
            for (int cycle = 0; cycle < 5; ++cycle) {
                current = fixedCycle(current, bits);
                EXPECT_EQ(current, settled) << "cycle " << cycle;
            }
        }
    }
    // This Q30 value is stable from the start: it is written as 0.010000, and 0.01 * 2^30 =
    // 10737418.24 rounds back to 10737418.
    EXPECT_EQ(fixedCycle(10737418, 30), 10737418);
    EXPECT_EQ(fixedCycle(32768, 15), 32768);
}

// Every fixed-point format of the documents, in both widths: one, minus one, the smallest step
// either way and the ends of the range come back exactly, and the text stays as it is.
TEST(XmlReader, EveryFixedPointFormatRoundTripsExactly)
{
    // The 16-bit counterpart of fixedCycle. The type of the variable read into selects the 16-bit
    // form of readFixed.
    const auto cycle16 = [](std::int16_t value, int bits) {
        XmlWriter writer;
        writer.writeFixed("V", value, bits);
        XmlReader reader;
        reader.parse(writer.toString());
        std::int16_t read = 0;
        reader.readFixed("V", read, bits);
        return read;
    };
    for (const int bits : {14, 15, 28, 30}) {
        // Kept in 64 bits, so that negating it and comparing values with both ends of the 32-bit
        // range cannot overflow.
        const std::int64_t one = std::int64_t{1} << bits;
        // The smallest steps and the neighbours at both ends are the hardest cases. In Q30 the two
        // largest values are 1.999999999 and 1.999999998, which differ only in the ninth decimal.
        std::vector<std::int64_t> values = {
            1, -1, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
        if (one <= INT32_MAX) {
            values.push_back(one);
            values.push_back(-one);
        } else {
            values.push_back(-one); // only -1.0 fits in Q31 and beyond
        }
        for (const std::int64_t value : values) {
            if (value < INT32_MIN || value > INT32_MAX) {
                continue;
            }
            const auto v = static_cast<std::int32_t>(value);
            SCOPED_TRACE(std::to_string(v) + " Q" + std::to_string(bits));
            EXPECT_EQ(fixedCycle(v, bits), v);
            // A second cycle starts from the value just read, which shows that the text is stable
            // as well.
            EXPECT_EQ(fixedCycle(fixedCycle(v, bits), bits), v);
        }
        // The 16-bit form is tried with Q14 and Q15. In Q15 the value 16384 is 0.5 and -32768 is
        // -1.0; in Q14 they are 1.0 and -2.0.
        if (bits <= 15) {
            for (const std::int16_t v :
                 {std::int16_t{1}, std::int16_t{-1}, std::int16_t{32767}, std::int16_t{-32768},
                  std::int16_t{16384}, std::int16_t{-16384}}) {
                SCOPED_TRACE(std::to_string(v) + " Q" + std::to_string(bits) + " int16");
                EXPECT_EQ(cycle16(v, bits), v);
            }
        }
    }
    // Values that six decimals lost: written now with the decimals they need, while values that
    // six decimals already carried keep their text.
    struct Row {
        std::int32_t value;
        int bits;
        const char* text;
    };
    // In Q28, 200 is 0.000000745. With six decimals it would be written as 0.000001 and read back
    // as 268; with nine it reads as 199.98 and rounds to 200. 1550 in Q15 already survives six
    // decimals and keeps its short text.
    const Row rows[] = {{-1, 30, "-0.000000001"},       {1, 30, "0.000000001"},
                        {200, 28, "0.000000745"},       {1073741824, 30, "1.000000"},
                        {INT32_MAX, 30, "1.999999999"}, {10737418, 30, "0.010000"},
                        {1550, 15, "0.047302"},         {8053064, 28, "0.030000"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(valueTextOf([&](XmlWriter& w) { w.writeFixed("V", row.value, row.bits); }),
                  row.text);
        EXPECT_EQ(fixedCycle(row.value, row.bits), row.value);
    }
}

TEST(XmlReader, ValueTexts)
{
    struct Row {
        const char* text;
        int bits;
        std::int32_t expected;
    };
    // Round to nearest, halves away from zero; garbage, overflow and NaN keep the old value 7.
    // A text a hair past the range (six decimals round INT32_MAX in Q15 up) is the bound.
    const std::vector<Row> rows = {
        {"-0.25", 14, -4096},
        {"-0.250000", 14, -4096},
        {"0.25", 14, 4096},
        {"  0.5", 15, 16384},
        {"+0.5", 15, 16384},
        {"1e-2", 30, 10737418},
        {"0.500001", 30, 536871986},
        {"1000.000031", 15, 32768001},
        {"-1000.000031", 15, -32768001},
        {"0.0000152", 15, 0},
        {"0.0000153", 15, 1},
        {"-0.0000153", 15, -1},
        {"abc", 15, 7},
        {"", 15, 7},
        {"70000", 15, 7},
        {"nan", 15, 7},
        {"inf", 15, 7},
        {"-65536", 15, INT32_MIN},
        {"65535.99997", 15, INT32_MAX},
        {"65536.000001", 15, INT32_MAX},
        {"-65536.000001", 15, INT32_MIN},
        {"65540", 15, 7},
    };
    // The rows around half a step show the rounding: 0.0000152 * 32768 = 0.498 becomes 0, while
    // 0.0000153 * 32768 = 0.501 becomes 1. The rows near 65536 show the difference between a hair
    // past the range, which gives the bound, and 65540, which is refused.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        XmlReader reader;
        reader.parse(std::string("<Data><V>") + row.text + "</V></Data>");
        std::int32_t value = 7;
        // An element without any text is an error even for the lenient reader, unlike a text that
        // is no number. In both cases the old value 7 has to remain.
        if (std::string(row.text).empty()) {
            EXPECT_THROW(reader.readFixed("V", value, row.bits), SerializationException);
        } else {
            reader.readFixed("V", value, row.bits);
        }
        EXPECT_EQ(value, row.expected);
    }
}

TEST(XmlReader, IntegersOutsideTheTargetKeepTheOldValue)
{
    XmlReader reader;
    // 40000 is above the int16 maximum of 32767, 256 is above the uint8 maximum of 255, and -1
    // does not fit an unsigned type. The reader is in its default lenient mode, so none of these
    // throws.
    reader.parse("<Data><A>40000</A><B>-1</B><C>256</C><D>12abc</D><E>x</E><F>-7</F>"
                 "<G>2</G><H>0</H></Data>");
    std::int16_t a = 5;
    std::uint32_t b = 5;
    std::uint8_t c = 5;
    std::int32_t d = 5;
    std::int32_t e = 5;
    // The start values of the three flags are the opposite of what is expected, so a read that
    // stored nothing would be noticed. A number other than 0, such as -7 or 2, reads as true.
    bool f = false;
    bool g = false;
    bool h = true;
    reader.readInt16("A", a);
    reader.readUInt32("B", b);
    reader.readUInt8("C", c);
    reader.readInt32("D", d);
    reader.readInt32("E", e);
    reader.readBool("F", f);
    reader.readBool("G", g);
    reader.readBool("H", h);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 5u);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(d, 12); // digits up to the first other character, as "%d" reads
    EXPECT_EQ(e, 5);
    EXPECT_TRUE(f);
    EXPECT_TRUE(g);
    EXPECT_FALSE(h);
}

TEST(XmlReader, StrictNumbersRefuseWhatTheyCannotRead)
{
    struct Row {
        const char* name;
        const char* document;
        std::function<void(XmlReader&)> read;
    };
    // The rows capture these by reference. After the loop they must still hold their start values,
    // which shows that a refused number stores nothing before it throws.
    std::int16_t i16 = 5;
    std::uint32_t u32 = 5;
    std::int32_t i32 = 5;
    bool flag = true;
    const Row rows[] = {
        {"int16 out of range", "<Data><V>40000</V></Data>",
         [&](XmlReader& r) { r.readInt16("V", i16); }},
        {"negative unsigned", "<Data><V>-1</V></Data>",
         [&](XmlReader& r) { r.readUInt32("V", u32); }},
        {"no digits", "<Data><V>x</V></Data>", [&](XmlReader& r) { r.readInt32("V", i32); }},
        {"bool as a word", "<Data><V>yes</V></Data>", [&](XmlReader& r) { r.readBool("V", flag); }},
        {"fixed without number", "<Data><V>abc</V></Data>",
         [&](XmlReader& r) { r.readFixed("V", i32, 15); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XmlReader reader;
        // The same kinds of text that the lenient reader skips over quietly, such as 40000 for an
        // int16, have to throw once this is set.
        reader.setStrictNumbers(true);
        reader.parse(row.document);
        try {
            row.read(reader);
            ADD_FAILURE() << "no exception";
        } catch (const quorva::io::serialization::SerializationException& e) {
            // rfind with position 0 tests only whether the message begins this way, so whatever
            // follows the element's name stays open.
            EXPECT_EQ(std::string(e.what()).rfind("Invalid number in element <V>", 0), 0u)
                << e.what();
        }
    }
    EXPECT_TRUE(flag);
    EXPECT_EQ(i16, 5);
    EXPECT_EQ(u32, 5u);
    EXPECT_EQ(i32, 5);

    // Readable numbers read as usual in strict mode.
    XmlReader reader;
    reader.setStrictNumbers(true);
    reader.parse("<Data><V>-123</V></Data>");
    reader.readInt32("V", i32);
    EXPECT_EQ(i32, -123);
}

// A scope holds the reader to strict numbers only while it lives, and gives back the setting
// it found, also when a read inside it throws.
TEST(XmlReader, StrictNumbersScopeGivesBackTheSettingItFound)
{
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "strict before" : "lenient before");
        XmlReader reader;
        reader.setStrictNumbers(before);
        reader.parse("<Data><V>x</V></Data>");
        std::int32_t value = 5;
        try {
            // Declared inside the try block, so its destructor has run by the time the handler is
            // left and the setting can be checked outside.
            const XmlReader::StrictNumbers strict(reader);
            EXPECT_TRUE(reader.strictNumbers());
            reader.readInt32("V", value);
            ADD_FAILURE() << "no exception";
        } catch (const SerializationException&) {
        }
        EXPECT_EQ(reader.strictNumbers(), before);
        {
            // With false the scope asks for nothing and leaves the setting as found. It does not
            // switch strict numbers off: a reader that was strict before stays strict inside it.
            const XmlReader::StrictNumbers asFound(reader, false);
            EXPECT_EQ(reader.strictNumbers(), before);
        }
        EXPECT_EQ(reader.strictNumbers(), before);
        EXPECT_EQ(value, 5);
    }
}
TEST(XmlReader, StrictOrderErrorTexts)
{
    // Extra has neither text nor children, Empty and Text hold nothing, and Camera has two
    // children. The rows below use these shapes to reach each message.
    const std::string document = "<Data><Quorva><Camera><Gain>3</Gain><Extra/></Camera>"
                                 "<Empty/><Text></Text></Quorva></Data>";
    struct Row {
        const char* name;
        std::function<void(XmlReader&)> steps;
        const char* message;
    };
    // The steps of a row run until the first exception, whose text is compared. If another element
    // comes next, the message names both; if no element is left, it says that the wanted one was
    // not found and, below the top, inside which element.
    const std::vector<Row> rows = {
        {"wrong element", [](XmlReader& r) { r.beginElement("Analyzer"); },
         "Invalid element. Expected: <Analyzer> Found: <Quorva>."},
        {"missing inside",
         [](XmlReader& r) {
             r.beginElement("Quorva");
             // This call already throws, because Camera comes before Empty and the reader does not
             // search ahead. The request for Size after it is not reached.
             r.beginElement("Empty");
             r.beginElement("Size");
         },
         "Invalid element. Expected: <Empty> Found: <Camera>."},
        {"nothing left inside",
         [](XmlReader& r) {
             r.beginElement("Quorva");
             r.beginElement("Camera");
             r.beginElement("Gain");
             // Gain is left without its text having been read. That is allowed, since only child
             // elements that were not read keep an element from being ended.
             r.endElement();
             r.beginElement("Extra");
             r.beginElement("Size");
         },
         "Element <Size> not found inside <Extra>."},
        {"nothing left at the top",
         [](XmlReader& r) {
             r.beginElement("Quorva");
             // Quorva cannot be ended while its children are unread, and the message names the
             // first of them.
             r.endElement();
         },
         "Tried to read end element before finishing reading element: <Camera>."},
        {"extra child",
         [](XmlReader& r) {
             r.beginElement("Quorva");
             r.beginElement("Camera");
             std::uint8_t gain = 0;
             // A value read opens and ends its element in one call, so the reader now stands
             // before Extra, which keeps Camera from being ended.
             r.readUInt8("Gain", gain);
             r.endElement();
         },
         "Tried to read end element before finishing reading element: <Extra>."},
        {"no element at depth 0",
         [](XmlReader& r) {
             // Goes through the document element by element, because each level can be left only
             // when all its children are done. At the top no enclosing element is open, so the
             // message has no "inside" part.
             r.beginElement("Quorva");
             r.beginElement("Camera");
             r.beginElement("Gain");
             r.endElement();
             r.beginElement("Extra");
             r.endElement();
             r.endElement();
             r.beginElement("Empty");
             r.endElement();
             r.beginElement("Text");
             r.endElement();
             r.endElement();
             r.beginElement("Quorva");
         },
         "Element <Quorva> not found."},
        {"no text",
         [](XmlReader& r) {
             r.beginElement("Quorva");
             r.beginElement("Camera");
             r.beginElement("Gain");
             r.endElement();
             std::int32_t value = 0;
             // Extra exists but has no text node, so the read throws although strict numbers are
             // off.
             r.readInt32("Extra", value);
         },
         "Couldn't read element text of: <Extra>."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XmlReader reader;
        reader.parse(document);
        // A fresh reader for each row, since the steps leave it somewhere in the middle of the
        // document.
        EXPECT_EQ(messageOf([&] { row.steps(reader); }), row.message);
    }
}

TEST(XmlReader, RootNameIsNotCheckedAndCommentsAreSkipped)
{
    XmlReader reader;
    // The comments stand before the first child and after the last one. They must neither be taken
    // for the next element nor keep Quorva from being ended, and the attributes are passed over.
    reader.parse("<?xml version=\"1.0\" ?><Other a=\"1\"><!-- note --><Quorva><V b=\"2\">3</V>"
                 "<!-- trailing --></Quorva></Other>");
    EXPECT_EQ(reader.rootName(), "Other");
    reader.beginElement("Quorva");
    std::int32_t value = 0;
    reader.readInt32("V", value);
    reader.endElement();
    EXPECT_EQ(value, 3);
}

TEST(XmlReader, StringsRoundTripIncludingEmpty)
{
    XmlWriter writer;
    writer.writeString("A", "");
    writer.writeString("B", "Outer and inner contours");
    writer.writeString("C", "x & <y>");
    XmlReader reader;
    reader.parse(writer.toString());
    // Starts with a text, so that reading the empty element has to store an empty string and
    // cannot just leave the variable alone. For strings an empty element is a value and not an
    // error, in contrast to numbers.
    std::string a = "old";
    std::string b;
    std::string c;
    reader.readString("A", a);
    reader.readString("B", b);
    reader.readString("C", c);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "Outer and inner contours");
    EXPECT_EQ(c, "x & <y>");
}

TEST(XmlReader, PointArrays)
{
    // The points mix both signs and reach the ends of the 16-bit range, so a coordinate that lost
    // its sign or spilled into the other half would be seen. In Q14, -16384 is -1.0 and -32768 is
    // -2.0.
    const std::vector<std::int32_t> points = {quorva::util::packPoint(-16384, 16383),
                                              quorva::util::packPoint(0, -1),
                                              quorva::util::packPoint(-32768, 32767)};
    XmlWriter writer;
    writer.writePoints("Points", points.data(), static_cast<std::int32_t>(points.size()), 14);
    // With a count of 0 there is no point to read, so a null pointer is accepted.
    writer.writePoints("None", nullptr, 0, 14);
    XmlReader reader;
    reader.parse(writer.toString());
    std::vector<std::int32_t> read;
    // Filled beforehand, because reading an empty array has to clear the target.
    std::vector<std::int32_t> none = {1, 2};
    reader.readPoints("Points", read, 14);
    reader.readPoints("None", none, 14);
    EXPECT_EQ(read, points);
    EXPECT_TRUE(none.empty());

    struct Row {
        const char* name;
        const char* body;
        const char* message;
    };
    // An array is a Size element followed by that many "e" elements with x and y. A size that is
    // too large for the data fails when the next "e" is looked for, and one that is too small
    // fails when the array's element is ended.
    const std::vector<Row> rows = {
        {"negative size", "<Size>-1</Size>", "Invalid size of <P>: -1."},
        {"size above the bound", "<Size>1025</Size>", "Invalid size of <P>: 1025."},
        {"no number", "<Size>many</Size>", "Invalid size of <P>: many."},
        {"fewer points than size", "<Size>2</Size><e><x>0</x><y>0</y></e>",
         "Element <e> not found inside <P>."},
        {"more points than size", "<Size>0</Size><e><x>0</x><y>0</y></e>",
         "Tried to read end element before finishing reading element: <e>."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XmlReader bad;
        bad.parse(std::string("<Data><P>") + row.body + "</P></Data>");
        // The old content has to survive every one of these failures, including the row where the
        // size is accepted and a point has already been read.
        std::vector<std::int32_t> target = {42};
        EXPECT_EQ(messageOf([&] { bad.readPoints("P", target, 14); }), row.message);
        EXPECT_EQ(target, std::vector<std::int32_t>{42});
    }
}

// A document that cannot be read says why: the parser's description and, where it knows it, the
// line; a file also says which file it is.
TEST(XmlReader, UnreadableDocumentsSayWhy)
{
    // A thousand nested elements, all properly closed: the depth is the one thing that can be
    // refused here.
    std::string deep;
    for (int i = 0; i < 1000; ++i) {
        deep += "<a>";
    }
    for (int i = 0; i < 1000; ++i) {
        deep += "</a>";
    }
    struct Row {
        std::string text;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"", "Error document empty."},
        {"not xml at all", "Error document empty."},
        {"<Data>", "Error reading Element value."},
        {"<Data></Other>", "line 1: Error reading end tag."},
        {"<?xml version=\"1.0\" ?>\n<Data>\n\t<A>1</A>\n\t<B>2</C>\n</Data>",
         "line 4: Error reading end tag."},
        {"<Data>\r\n<A>\r\n<B></A>\r\n</Data>", "line 3: Error reading end tag."},
        {"<?xml version=\"1.0\" ?>", "The document holds no element."},
        {std::string(300, '<') + "a>", "The document holds no element."},
        {deep, "Document nested too deeply."},
    };
    for (const Row& row : rows) {
        // The text is cut for the trace, as the deep document is several thousand characters long.
        SCOPED_TRACE(row.text.substr(0, 40));
        XmlReader reader;
        EXPECT_EQ(messageOf([&] { reader.parse(row.text); }), row.message);
        // A failed parse leaves nothing to read from, so going on with the reader throws.
        EXPECT_THROW(reader.beginElement("Quorva"), SerializationException);
    }
}

// Files are read only when they are regular files within the bound; anything else is refused
// before a byte is read, with the file's name and the reason.
TEST(XmlReader, LoadTakesOnlyRegularFilesWithinTheBound)
{
    TempDir dir;
    const auto name = [&](const char* file) { return (dir.path() / file).string(); };
    {
        // The unnamed streams are closed at the end of their statements, so the bytes are in the
        // files before the first load.
        std::ofstream(dir.path() / "good.xml") << "<Data><V>3</V></Data>";
        std::ofstream(dir.path() / "damaged.xml") << "<Data>\n<V>3</W>\n</Data>";
        // 6 bytes of start tag, 988 spaces and 7 bytes of end tag make 1001 bytes, one more than
        // the bound of 1000 used below.
        std::ofstream(dir.path() / "1001.xml") << "<Data>" << std::string(988, ' ') << "</Data>";
    }
    // Opening a pipe for reading normally waits for a writer, and none comes here. A load that
    // simply opened the file would hang the test.
    ASSERT_EQ(::mkfifo(name("fifo").c_str(), 0600), 0);
    // The device has no end, and it is reached through a link, so it is the kind of the link's
    // target that has to be judged.
    std::filesystem::create_symlink("/dev/zero", dir.path() / "zero");
    std::filesystem::create_directory(dir.path() / "folder");
    {
        // Sparse: three gigabytes that take no room.
        std::ofstream(dir.path() / "huge.xml");
        // 3 * 2^30 = 3221225472 bytes, which is above the default bound and also more than a
        // signed 32-bit size can hold.
        std::filesystem::resize_file(dir.path() / "huge.xml", 3ull << 30);
    }
    struct Row {
        const char* file;
        std::uint64_t bound;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"missing.xml", XmlReader::MaxFileBytes,
         "Couldn't open file: " + name("missing.xml") + ": file not found."},
        {"fifo", XmlReader::MaxFileBytes,
         "Couldn't open file: " + name("fifo") + ": not a regular file."},
        {"zero", XmlReader::MaxFileBytes,
         "Couldn't open file: " + name("zero") + ": not a regular file."},
        {"folder", XmlReader::MaxFileBytes,
         "Couldn't open file: " + name("folder") + ": it is a folder."},
        {"huge.xml", XmlReader::MaxFileBytes,
         "Couldn't open file: " + name("huge.xml") + ": larger than 268435456 bytes."},
        {"1001.xml", 1000, "Couldn't open file: " + name("1001.xml") + ": larger than 1000 bytes."},
        {"damaged.xml", XmlReader::MaxFileBytes,
         "Couldn't parse file: " + name("damaged.xml") + ": line 2: Error reading end tag."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        XmlReader reader;
        try {
            reader.load(dir.path() / row.file, row.bound);
            ADD_FAILURE() << "loaded";
        } catch (const IOException& e) {
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
    XmlReader reader;
    // The bound is inclusive: 1001 bytes pass with a bound of 1001, and good.xml is exactly 21
    // bytes long. The second load replaces the document of the first, so V is found at once.
    reader.load(dir.path() / "1001.xml", 1001);
    reader.load(dir.path() / "good.xml", 21);
    std::int32_t value = 0;
    reader.readInt32("V", value);
    EXPECT_EQ(value, 3);
}

TEST(XmlReader, NestingBeyondTheStackIsRefused)
{
    std::string text = "<Data>";
    // The parser takes 40 levels without complaint. How far a caller may go down with beginElement
    // is a limit of its own.
    for (int i = 0; i < 40; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < 40; ++i) {
        text += "</a>";
    }
    text += "</Data>";
    XmlReader reader;
    reader.parse(text);
    // The root is not counted: depth starts at 0 below it, so exactly MaxDepth elements can be
    // opened.
    for (int i = 0; i < XmlReader::MaxDepth; ++i) {
        reader.beginElement("a");
    }
    EXPECT_THROW(reader.beginElement("a"), SerializationException);
    // The refused call has not changed the depth, so the reader's position is still valid.
    EXPECT_EQ(reader.depth(), XmlReader::MaxDepth);
}

TEST(XmlReader, MarkupInsideValuesCommentsAndTextNeitherHidesNorFakesNesting)
{
    // Each piece opens one element that TinyXML descends into, while also holding a "/>" or
    // "</" that closes nothing. Repeated, they must be refused before the parser's recursion
    // runs out of stack.
    const std::vector<std::string> hostilePieces = {
        "<a x=\"/>\">", "<a>/>", "<a x='</a>'>", "<a><!-- </a> -->", "<a><![CDATA[</a>]]>",
    };
    for (const std::string& piece : hostilePieces) {
        SCOPED_TRACE(piece);
        std::string text = "<Data>";
        // None of these elements is closed, so the nesting would reach 200000 levels. A check that
        // took the "/>" inside an attribute value or the "</a>" inside a comment for an end would
        // count almost none of them.
        for (int i = 0; i < 200000; ++i) {
            text += piece;
        }
        XmlReader reader;
        EXPECT_EQ(messageOf([&] { reader.parse(text); }), "Document nested too deeply.");
    }

    // The same look-alikes in documents of ordinary depth read as usual.
    struct Row {
        const char* name;
        std::string text;
        bool valueFirst; // the document's first element is <V>3</V>
    };
    std::string siblings = "<Data>";
    // Two thousand elements on one level, each closing itself in one of the two spellings. A check
    // that missed such an end would count them as nesting.
    for (int i = 0; i < 2000; ++i) {
        siblings += i % 2 == 0 ? "<e/>" : "<e x=\"1\" />";
    }
    siblings += "<V>3</V></Data>";
    std::string deepest = "<Data>";
    // 255 levels below the root are still accepted. The "<c>" inside the attribute value must not
    // count, or the document would seem twice as deep.
    for (int i = 0; i < 255; ++i) {
        deepest += "<a b=\"<c>\">";
    }
    for (int i = 0; i < 255; ++i) {
        deepest += "</a>";
    }
    deepest += "<V>3</V></Data>";
    const std::vector<Row> rows = {
        {"attribute values", "<Data><V a=\"/>\" b='<x><y>'>3</V></Data>", true},
        {"comment", "<Data><!-- <a><a><a> --><V>3</V></Data>", true},
        {"text", "<Data><V>3</V>/> /> /></Data>", true},
        {"declaration", "<?xml version=\"1.0>\" ?><Data><V>3</V></Data>", true},
        {"self-closing siblings", siblings, false},
        {"255 levels below the root", deepest, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XmlReader reader;
        ASSERT_NO_THROW(reader.parse(row.text));
        // In these rows the first element is not V, so a successful parse is all that is checked.
        if (!row.valueFirst) {
            continue;
        }
        std::int32_t value = 0;
        reader.readInt32("V", value);
        EXPECT_EQ(value, 3);
    }

    std::string tooDeep = "<Data>";
    // One level more than the deepest document accepted above. The elements are not closed either,
    // but the depth is what gets reported.
    for (int i = 0; i < 256; ++i) {
        tooDeep += "<a b=\"/>\">";
    }
    XmlReader reader;
    EXPECT_EQ(messageOf([&] { reader.parse(tooDeep); }), "Document nested too deeply.");
}

TEST(XmlDocument, SaveAndLoadThroughAFile)
{
    TempDir dir;
    const auto file = dir.path() / "config.xml";
    XmlWriter writer;
    writer.beginElement("Quorva");
    writer.writeFixed("Offset", -123456, 15);
    writer.endElement();
    writer.save(file);
    // The folder holds the target alone, so a successful save leaves no temporary file.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"config.xml"});

    XmlReader reader;
    reader.load(file);
    reader.beginElement("Quorva");
    std::int32_t offset = 0;
    // -123456 / 32768 is -3.767578125. It is written with six decimals and still rounds back to
    // the same integer.
    reader.readFixed("Offset", offset, 15);
    reader.endElement();
    EXPECT_EQ(offset, -123456);
}

TEST(AtomicFile, ReplacesTheTargetOrLeavesItAlone)
{
    TempDir dir;
    const auto file = dir.path() / "project.quorva";
    AtomicFile::save(file, "first");
    // Takes a mode that differs from the usual default. The second save replaces the content and
    // must keep this mode.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    AtomicFile::save(file, "second");
    EXPECT_EQ(fileText(file), "second");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);

    // A directory in the way cannot be replaced by a file: the save fails and leaves no
    // temporary behind.
    const auto blocked = dir.path() / "blocked";
    std::filesystem::create_directory(blocked);
    // The folder is not empty, so it could not be removed to make room for the file either.
    std::filesystem::create_directory(blocked / "inside");
    try {
        AtomicFile::save(blocked, "third");
        FAIL() << "saved over a directory";
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "Couldn't save file.");
    }
    auto names = dir.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocked", "project.quorva"}));
    // A missing parent folder is not created; the save fails instead.
    EXPECT_THROW(AtomicFile::save(dir.path() / "missing" / "x.xml", "x"), IOException);
    EXPECT_EQ(fileText(file), "second");
}

namespace {

// Makes every write beyond `bytes` into a file fail with EFBIG (instead of killing the process
// with SIGXFSZ) while it lives.
class FileSizeLimit {
public:
    // Only the soft limit is lowered, so the old one can be set again without special rights. The
    // signal is ignored before the limit takes effect, because its default action ends the
    // process. The limit holds for the whole process, so keep the lifetime short.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undone in the opposite order: the limit goes first, so that no write can meet the low limit
    // with the default signal action back in place.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // A copy would restore the limit and the handler a second time, possibly after somebody else
    // had changed them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Tells whether the system accepted the limit. Without it a save could succeed and the test
    // would prove nothing.
    bool active() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_active = false;
};

} // namespace

TEST(AtomicFile, SaveThatFailsHalfWayKeepsTheOldBytesAndLeavesNoTemporary)
{
    TempDir dir;
    const auto file = dir.path() / "config.xml";
    const std::string old = "<Quorva>old</Quorva>\n";
    AtomicFile::save(file, old);
    // 256 KiB against a limit of 64 KiB, so the save gets through part of its data before a write
    // fails.
    const std::string large(256 * 1024, 'x');
    {
        // The inner block ends the limit before the files are compared and before the save is
        // repeated.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.active());
        try {
            AtomicFile::save(file, large);
            ADD_FAILURE() << "a save beyond the file size limit succeeded";
        } catch (const IOException& e) {
            EXPECT_STREQ(e.what(), "Couldn't save file.");
        }
    }
    // Compared without printing: a damaged file would be a quarter megabyte of text.
    EXPECT_TRUE(fileText(file) == old) << "the old file was changed";
    EXPECT_EQ(dir.names(), std::vector<std::string>{"config.xml"});

    // Once the limit is gone the same save goes through.
    AtomicFile::save(file, large);
    EXPECT_TRUE(fileText(file) == large);
}

TEST(XmlNumbers, KeepTheDecimalPointUnderACommaDecimalLocale)
{
    // Under such a locale printf-style output would write 0,047302, and strtod-style input would
    // stop at the point and read 0. Writing and reading both happen while this object lives, so
    // both directions are covered.
    const quorva::test::CommaDecimalLocale comma;
    XmlWriter writer;
    writer.beginElement("Analyzer");
    writer.writeFixed("MinPolygonSize", 1550, 15);
    writer.writeFixed("K1", -10737418, 30);
    writer.writeInt32("Count", 1234567);
    writer.endElement();
    const std::string text = writer.toString();
    EXPECT_NE(text.find("<MinPolygonSize>0.047302</MinPolygonSize>"), std::string::npos) << text;
    EXPECT_NE(text.find("<K1>-0.010000</K1>"), std::string::npos) << text;
    // The integer must come out without grouping characters too.
    EXPECT_NE(text.find("<Count>1234567</Count>"), std::string::npos) << text;

    XmlReader reader;
    reader.parse(text);
    reader.beginElement("Analyzer");
    std::int32_t size = 0;
    std::int32_t k1 = 0;
    std::int32_t count = 0;
    reader.readFixed("MinPolygonSize", size, 15);
    reader.readFixed("K1", k1, 30);
    reader.readInt32("Count", count);
    reader.endElement();
    EXPECT_EQ(size, 1550);
    EXPECT_EQ(k1, -10737418);
    EXPECT_EQ(count, 1234567);
}

TEST(XmlReader, ByteOrderMarkAndMultiByteTextAreKeptByteForByte)
{
    XmlWriter writer;
    // One character of two bytes and one of three. They must pass through the writer unescaped and
    // come back unchanged.
    writer.writeString("Name", "Kamera \xC3\xA4\xE2\x82\xAC");
    const std::string text = writer.toString();

    // The second document has the three bytes of the UTF-8 byte order mark before the declaration.
    // They must not disturb the parse or become part of a value.
    for (const std::string& document : {text, "\xEF\xBB\xBF" + text}) {
        XmlReader reader;
        reader.parse(document);
        std::string name;
        reader.readString("Name", name);
        EXPECT_EQ(name, "Kamera \xC3\xA4\xE2\x82\xAC");
    }
}

namespace {

// What a sequence of reads gives: every value read and, where one threw, the message; the same
// for a reader with compact runs and one that parses every element.
std::string transcript(const std::string& text, bool compact,
                       const std::function<void(XmlReader&, std::string&)>& steps)
{
    XmlReader reader;
    // Set before the parse, since that is when runs are made compact.
    reader.setCompactRuns(compact);
    std::string out;
    try {
        reader.parse(text);
        steps(reader, out);
        out += "|done";
    } catch (const std::exception& e) {
        // The exception's type is recorded as well as its message, so two readers that fail for
        // different reasons cannot give the same transcript. The values read before the failure
        // are still in the text.
        out += std::string("|") + typeid(e).name() + ": " + e.what();
    }
    // The depth shows that both readers stopped at the same level, also after a failure.
    return out + "|depth " + std::to_string(reader.depth());
}

// Reads count elements "e" as readBytes does: from compact runs in bulk, anything else one by
// one; the texts in order.
std::string bulkTexts(XmlReader& reader, int count)
{
    std::string out;
    for (int i = 0; i < count;) {
        // Returns how many texts it handed over, never more than are still wanted, or 0 if the
        // reader does not stand at a compact run. For 10 wanted out of a run of 200 one call gives
        // all 10 and the loop ends.
        const std::int32_t n = reader.readRunTexts(
            "e", count - i, [&](std::string_view text) { out += std::string(text) + ","; });
        if (n == 0) {
            std::string value;
            // The ordinary way for an element outside a run. It throws when no "e" comes next,
            // which also ends the loop if the document holds fewer elements than asked for.
            reader.readString("e", value);
            out += value + ",";
            ++i;
        }
        i += n;
    }
    return out;
}

// The texts count up from first - 128, so 200 elements run from -128 to 71. They are short, differ
// from each other, and a lost or repeated one is noticed. A second call with first = 16 continues
// the numbering of 16 elements.
std::string elements(int count, const std::string& separator, int first = 0)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "<e>" + std::to_string(first + i - 128) + "</e>" + separator;
    }
    return text;
}

} // namespace

// Long runs of short "e" texts are kept compact; every reader must see them exactly as parsed
// elements, whatever it asks for, wherever a run ends and whatever breaks one.
TEST(XmlReader, CompactRunsReadAsParsedElements)
{
    using Steps = std::function<void(XmlReader&, std::string&)>;
    // Asks for 200 elements whatever the body holds. In a shorter or broken body the exception and
    // the values before it are what the transcripts compare.
    const Steps allStrings = [](XmlReader& r, std::string& out) {
        r.beginElement("B");
        for (int i = 0; i < 200; ++i) {
            std::string value;
            r.readString("e", value);
            out += value + ",";
        }
    };
    // Strict numbers make a text such as "5x" or "+" matter: if a reader accepted it in one form
    // and refused it in the other, the transcripts would differ.
    const Steps integers = [](XmlReader& r, std::string& out) {
        r.setStrictNumbers(true);
        r.beginElement("B");
        for (int i = 0; i < 200; ++i) {
            std::int32_t value = 7;
            r.readInt32("e", value);
            out += std::to_string(value) + ",";
        }
    };
    // The first call stops inside the run, so the second has to go on from the middle of it.
    const Steps bulk = [](XmlReader& r, std::string& out) {
        r.beginElement("B");
        out += bulkTexts(r, 10);
        out += bulkTexts(r, 190);
    };
    // Requests that do not fit a run of plain values: a child inside an element that has only
    // text, a wrong name, and an end while elements remain. The messages are collected, and
    // reading continues after each one, so a failed request must not move the reader.
    const Steps shapes = [](XmlReader& r, std::string& out) {
        r.beginElement("B");
        r.beginElement("e");
        out += r.readText();
        try {
            r.beginElement("inner");
        } catch (const SerializationException& e) {
            out += e.what();
        }
        r.endElement();
        try {
            r.beginElement("f");
        } catch (const SerializationException& e) {
            out += e.what();
        }
        try {
            r.endElement();
        } catch (const SerializationException& e) {
            out += e.what();
        }
        std::string value;
        for (int i = 0; i < 30; ++i) {
            r.readString("e", value);
        }
        out += value;
        r.endElement(); // with elements left: throws
    };
    const Steps bulkThenEnd = [](XmlReader& r, std::string& out) {
        r.beginElement("B");
        out += bulkTexts(r, 40);
        // Asks for another name. The result, the number of texts handed over, becomes part of the
        // transcript.
        out += std::to_string(r.readRunTexts("x", 1000, [](std::string_view) {}));
        r.endElement();
        r.readString("T", out);
        out += bulkTexts(r, 1);
    };

    struct Row {
        const char* name;
        std::string body; // inside <B>
        std::size_t runs; // kept compact
        std::vector<const Steps*> steps;
    };
    const std::vector<const Steps*> all = {&allStrings, &integers, &bulk, &shapes};
    // Spaces, tabs and line breaks may stand between the elements of a run, but "\v", "\f", a
    // comment, another element or a text that is no short number ends it. Bodies of 50, 50 and 100
    // elements parted by "\v" and "\f" therefore count as three runs. Fifteen elements alone are
    // not compacted, and a document that contains the name quorva-byte-run itself is not compacted
    // at all.
    const std::vector<Row> rows = {
        {"one long run", elements(200, "\n\t\t"), 1, all},
        {"run of 15, too short to compact", elements(15, "\n"), 0, all},
        {"run of 16", elements(16, " ") + elements(184, "\t", 16), 1, all},
        {"runs broken by other white space",
         elements(50, "\r\n") + "\v" + elements(50, "\n\r") + "\f" + elements(100, "\r"), 3, all},
        {"broken by a comment", elements(100, "") + "<!-- c -->" + elements(100, ""), 2, all},
        {"broken by texts that are not short numbers",
         elements(40, "\n") + "<e>12345</e><e> 5</e><e>5 </e><e>5x</e><e></e><e/><e>&#53;</e>" +
             "<e><![CDATA[9]]></e><e>+</e><e>-</e><e>1e3</e>" + elements(149, "\n"),
         2, all},
        {"broken by other elements",
         elements(60, "") + "<f>1</f><e a=\"1\">2</e><e>3</e ><e><g/>4</e>" + elements(136, ""), 2,
         all},
        {"a run element of another case", elements(100, "") + "<E>1</E>" + elements(99, ""), 2,
         all},
        {"fewer elements than read", elements(150, "\n"), 1, all},
        {"text after the run", elements(200, "") + "tail<e>1</e>", 1, all},
        {"the stand-in's name in the document", "<!-- quorva-byte-run -->" + elements(200, "\n"), 0,
         all},
        {"stand-in look-alike", "<quorva-byte-run i=\"0\"/>" + elements(200, ""), 0, all},
        {"read in bulk to the end", elements(40, "\n") + "</B><T>x</T><B>", 1, {&bulkThenEnd}},
        {"read in bulk past the end", elements(39, "\n") + "</B><T>x</T><B>", 1, {&bulkThenEnd}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // T follows after B, so a reader that loses count at the end of a run also misses what
        // comes next.
        const std::string text = "<Data>\n<B>" + row.body + "</B>\n<T>t</T></Data>";
        XmlReader compact;
        compact.parse(text);
        // Read with default settings, so compact runs are on unless a caller turns them off. The
        // count makes sure the comparison below really involves compact runs where the row says
        // so.
        EXPECT_EQ(compact.compactRunCount(), row.runs);
        for (const Steps* steps : row.steps) {
            // The reader that parses every element is the reference, and its transcript is what
            // the compact one has to repeat, errors included.
            const std::string parsed = transcript(text, false, *steps);
            EXPECT_EQ(transcript(text, true, *steps), parsed);
        }
    }
}

// Where a document breaks after a run, the parser's report is the same: the compact form keeps
// the line breaks TinyXML counts, however the lines end.
TEST(XmlReader, CompactRunsKeepTheParsersReport)
{
    // Mixed and doubled line ends, because the line in an error message depends on how carriage
    // returns and line feeds are paired, and the compact form has to give the same number.
    const std::vector<std::string> separators = {"\n",     "\r\n",   "\n\r", "\r",
                                                 "\r\r\n", " \n \n", ""};
    const std::vector<std::string> faults = {"<x>", "</y>", "<a b=>", "<e>1</e", "&", "<!-- "};
    for (const std::string& separator : separators) {
        for (const std::string& fault : faults) {
            SCOPED_TRACE(testing::PrintToString(separator) + " " + fault);
            // The fault comes after 300 compactable elements, so a line break lost in the run
            // would shift the reported line. More elements follow it.
            const std::string text = "<Data>\n<B>\n" + elements(300, separator) + "\n" + fault +
                                     "\n</B>\n" + elements(40, separator) + "</Data>";
            // Nothing is read; the outcome of the parse alone is compared. If the parser lets a
            // text pass, both transcripts say so.
            const auto noSteps = [](XmlReader&, std::string&) {};
            EXPECT_EQ(transcript(text, true, noSteps), transcript(text, false, noSteps));
        }
    }
}

// Deep in a document the limits of nesting hold for run elements as for any other.
TEST(XmlReader, CompactRunsAtTheDepthLimit)
{
    // The "e" elements lie one level below the last "a". With MaxDepth - 1 levels they can just be
    // opened, and with MaxDepth there is no room left for them. With 255 levels they are level 256
    // below the root, where the parse itself refuses.
    for (const int levels : {XmlReader::MaxDepth - 1, XmlReader::MaxDepth, 255, 256}) {
        SCOPED_TRACE(levels);
        std::string text = "<Data>";
        for (int i = 0; i < levels; ++i) {
            text += "<a>";
        }
        text += elements(40, "");
        for (int i = 0; i < levels; ++i) {
            text += "</a>";
        }
        text += "</Data>";
        const auto steps = [levels](XmlReader& r, std::string& out) {
            for (int i = 0; i < levels; ++i) {
                r.beginElement("a");
            }
            // One more than the 40 elements present, so even where the depth allows reading, the
            // missing element is reported in both forms.
            out += bulkTexts(r, 41);
        };
        EXPECT_EQ(transcript(text, true, steps), transcript(text, false, steps));
    }
}

// A read that fails part-way is undone by going back to a mark; the damaged element can then be
// stepped over and the reading goes on with the next one, in parsed and in compact form.
TEST(XmlReader, FailedReadIsUndoneAndSteppedOver)
{
    const std::string text =
        "<Data><R><A><X>1</X><Y>oops</Y></A><B>2</B>" + elements(40, "") + "<C>3</C></R></Data>";
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        XmlReader reader;
        reader.setCompactRuns(compact);
        // Without this the text "oops" would be skipped quietly and the read of Y would not fail.
        reader.setStrictNumbers(true);
        reader.parse(text);
        reader.beginElement("R");
        // Taken inside R and before A, at depth 1. The mark keeps this position while the reader
        // moves on.
        const XmlReader::Mark before = reader.mark();
        EXPECT_EQ(reader.nextName(), "A");
        std::int32_t value = 0;
        EXPECT_THROW(
            {
                reader.beginElement("A");
                reader.readInt32("X", value);
                reader.readInt32("Y", value);
            },
            SerializationException);
        // The exception came inside A, and the reader is still there: a failed read does not leave
        // the elements it has opened.
        EXPECT_EQ(reader.depth(), 2);
        // Brings back the position and the depth together, so A is next again, as if it had not
        // been touched.
        reader.restore(before);
        EXPECT_EQ(reader.depth(), 1);
        EXPECT_EQ(reader.nextName(), "A");
        // Steps over A with its unread and damaged content, so the order of the elements behind it
        // is kept.
        EXPECT_TRUE(reader.skipElement());
        reader.readInt32("B", value);
        EXPECT_EQ(value, 2);
        // Inside a run: one element stepped over, the next read as usual.
        EXPECT_EQ(reader.nextName(), "e");
        EXPECT_TRUE(reader.skipElement());
        std::string next;
        reader.readString("e", next);
        // The run starts at -128. That element was stepped over, so the next text is -127.
        EXPECT_EQ(next, "-127");
        // One element stepped over, one read and these 38 make up the 40 of the run, so C comes
        // next.
        for (int i = 0; i < 38; ++i) {
            EXPECT_TRUE(reader.skipElement());
        }
        reader.readInt32("C", value);
        EXPECT_EQ(value, 3);
        // With no element left the name is empty and there is nothing to step over. Neither call
        // throws.
        EXPECT_EQ(reader.nextName(), "");
        EXPECT_FALSE(reader.skipElement());
        reader.endElement();
        // The mark belongs to R, which has been ended by now, so going back to it is refused.
        EXPECT_THROW(reader.restore(before), SerializationException);
    }
}

// Saves killed half-way leave their temporaries; the next save of the same file removes them,
// and nothing else: not another file's, not a look-alike, not a link, not one a running save
// holds, not a folder.
TEST(AtomicFile, SavesRemoveWhatKilledSavesOfTheSameFileLeft)
{
    TempDir dir;
    const auto file = dir.path() / "r.dlz";
    AtomicFile::save(file, "old");
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child writes part of a new content and then kills itself. No destructor or handler
        // runs after SIGKILL, so its temporary stays in the folder, as after a real crash.
        if (child == 0) {
            AtomicFile::saveStreamed(file, [](const AtomicFile::Write& write) {
                write(std::string(100000, 'x'));
                ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Makes sure the child really died by the signal. One that ended normally would have left
        // nothing to clean up.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // Each killed save already removed what the one before it left.
    EXPECT_EQ(fileText(file), "old");
    // The target and a single temporary, although three saves were killed.
    EXPECT_EQ(dir.names().size(), 2u) << "the last killed save's temporary";

    // Names that must survive. The first three have the wrong number of characters after "tmp-" or
    // a dot among them, and the next three belong to another file or are no temporaries. The last
    // three have a fitting name, but they become a folder, a link and a locked file below.
    const std::vector<std::string> kept = {
        "r.dlz.tmp-abc",        "r.dlz.tmp-abcdefg", "r.dlz.tmp-ab.def",
        "other.dlz.tmp-abcdef", "r.dlz.backup",      "xr.dlz.tmp-abcdef",
        "r.dlz.tmp-folder",     "r.dlz.tmp-linked",  "r.dlz.tmp-heldup"};
    for (const std::string& name : kept) {
        std::ofstream(dir.path() / name) << "keep";
    }
    // The loop above made a plain file of this name, which has to go before the folder can take
    // its place.
    std::filesystem::remove(dir.path() / "r.dlz.tmp-folder");
    std::filesystem::create_directory(dir.path() / "r.dlz.tmp-folder");
    std::filesystem::remove(dir.path() / "r.dlz.tmp-linked");
    // The link points at a file that must be kept too, so neither the link nor its target may
    // disappear.
    std::filesystem::create_symlink(dir.path() / "r.dlz.backup", dir.path() / "r.dlz.tmp-linked");
    // A save that is still running holds its temporary locked.
    const int held = ::open((dir.path() / "r.dlz.tmp-heldup").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    // The exclusive lock is what marks the file as still in use.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // The lock belongs to this process's open file, which the save in the child does not share.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // Assertions that fail in the child would not reach the test, so the outcome is passed on
        // as the exit status: 1 for an exception and 0 for a finished save.
        try {
            AtomicFile::save(file, "new");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(held);
    EXPECT_EQ(fileText(file), "new");
    std::vector<std::string> names = dir.names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    expected.push_back("r.dlz");
    std::sort(expected.begin(), expected.end());
    // Everything in the list is still there. The temporary of the last killed save is not, because
    // the child's save removed it.
    EXPECT_EQ(names, expected);
    // The lock ended when the descriptor was closed here, as the child with its inherited copy has
    // exited. The file is now an ordinary leftover, and the call returns how many it removed.
    EXPECT_EQ(AtomicFile::removeLeftovers(file), 1); // the unlocked one now
}

// What goes through the descriptor may seek back, as an archive writer does for its headers.
TEST(AtomicFile, DescriptorSaveMaySeek)
{
    TempDir dir;
    const auto file = dir.path() / "a.kzr";
    AtomicFile::saveThroughDescriptor(file, [](int fd) {
        // Writes eight bytes, goes back to the start and replaces the first four, so the file must
        // end up as "headtail". An assertion that fails in here ends only the callback.
        ASSERT_EQ(::write(fd, "xxxxtail", 8), 8);
        ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
        ASSERT_EQ(::write(fd, "head", 4), 4);
    });
    EXPECT_EQ(fileText(file), "headtail");
    // An exception from the callback reaches the caller, and the file keeps the content of the
    // save before.
    EXPECT_THROW(AtomicFile::saveThroughDescriptor(
                     file, [](int) { throw IOException("Couldn't save file."); }),
                 IOException);
    EXPECT_EQ(fileText(file), "headtail");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.kzr"});
}

// A failed save keeps the one message every caller knows and tells the system's reason apart,
// so that a program can show it.
TEST(AtomicFile, FailureCarriesTheSystemsReason)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    // The three targets fail for different reasons but must give the same message. An empty path
    // fails without an error from the system, so its code is 0.
    const struct {
        const char* name;
        std::filesystem::path target;
        int systemError;
    } cases[] = {
        {"missing folder", dir.path() / "missing" / "x.png", ENOENT},
        {"a folder in the way", dir.path() / "folder", EISDIR},
        {"no file name", std::filesystem::path(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            AtomicFile::save(c.target, "x");
            ADD_FAILURE() << "saved";
        } catch (const AtomicFile::Failure& e) {
            EXPECT_STREQ(e.what(), "Couldn't save file.");
            EXPECT_EQ(e.systemError(), c.systemError);
        }
    }
    // None of the failed saves has left a temporary or created the missing folder.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});
}
