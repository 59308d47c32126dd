// The image XML's fast paths against the generic ones: pixel bytes written by writeSignedBytes
// are the bytes one element at a time gives, and images read through the reader's compact runs
// come out exactly as with every element parsed, for good, damaged and hostile documents alike:
// the same image, or the same exception with the same message.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "client/io/serialization/RecordXml.h"
#include "vision/io/serialization/SerializationException.h"

namespace {

namespace ser = quorva::io::serialization;
using quorva::image::Image;

// The value at i is i * 31 + (i >> 5) cut to a byte. Since 31 is odd, 256 bytes in a row already
// take many values of both signs, and the shifted part keeps the series from repeating every 256
// bytes: byte 0 is 0, byte 9 is 279 - 256 = 23, and byte 256 is 8, not 0 again. A run read at the
// wrong offset therefore shows up in the comparison.
Image patternImage(std::int16_t width, std::int16_t height, std::uint8_t channels)
{
    Image image(width, height, channels);
    for (std::int32_t i = 0; i < image.sizeInBytes(); ++i) {
        image.data()[i] = static_cast<std::uint8_t>(i * 31 + (i >> 5));
    }
    return image;
}

// The element name must be the one outcome() opens, otherwise the comparison would only see two
// equal failures.
std::string imageDocument(const Image& image)
{
    ser::XmlWriter writer;
    writer.beginElement("OriginalImage");
    ser::writeImage(writer, image);
    writer.endElement();
    return writer.toString();
}

// What reading the document as a record entry gives: the image's fields and bytes, or the
// exception's type and message.
std::string outcome(const std::string& text, bool compact)
{
    ser::XmlReader reader;
    // The mode is set before the text is parsed, so the parse and the image read both run under
    // it.
    reader.setCompactRuns(compact);
    try {
        ser::fromString(reader, text.c_str());
        reader.beginElement("OriginalImage");
        // The target starts as 3 x 2 x 1 instead of empty, so a read that returned without setting
        // the fields would show up in the result.
        Image image(3, 2, 1);
        ser::readImage(reader, image);
        reader.endElement();
        std::string out = std::to_string(image.width()) + "x" + std::to_string(image.height()) +
                          "x" + std::to_string(image.channels()) + " " +
                          std::to_string(image.format()) + " " +
                          std::to_string(image.colourSpace()) + ":";
        // The bytes follow the colon raw and with an explicit length, so zero bytes count too. An
        // image without data ends at the colon.
        if (image.hasData()) {
            out.append(reinterpret_cast<const char*>(image.data()),
                       static_cast<std::size_t>(image.sizeInBytes()));
        }
        return out;
    } catch (const std::exception& e) {
        // typeid on the caught reference gives the class actually thrown, so two exceptions with
        // equal messages but different classes still differ. The name's spelling depends on the
        // compiler, which is harmless as both outcomes come from the same program.
        return std::string(typeid(e).name()) + ": " + e.what();
    }
}

void expectSameOutcome(const std::string& text)
{
    const std::string parsed = outcome(text, false);
    const std::string compact = outcome(text, true);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both strings whole; a 640 x 480
    // image gives over 300,000 raw bytes. The message shows the first 200 characters of each.
    EXPECT_TRUE(compact == parsed)
        << "compact: " << compact.substr(0, 200) << "\nparsed:  " << parsed.substr(0, 200);
}

// Builds the result in a second string and goes on searching the source after each match, so
// inserted text is never searched. That matters for "\n" to "\r\n", where the new text contains
// the old. The searched text must not be empty, as an empty match would not move the position on.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, done)) {
        out.append(text, done, at - done);
        out += to;
        done = at + from.size();
    }
    out.append(text, done);
    text = std::move(out);
}

} // namespace

TEST(ImageXmlGolden, SignedBytesAreTheBytesOfOneElementAtATime)
{
    // 7 is odd, so the first 256 entries hold each byte value once, and with them every text from
    // "-128" to "127". The i / 256 part shifts the later rounds: entry 256 is 1793 cut to a byte,
    // which is 1.
    std::vector<std::uint8_t> bytes(600);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    for (const int depth : {0, 1, 3}) {
        // Count 0 must leave no trace between the two neighbours, 256 covers each byte value, and
        // 600 goes beyond one round of the pattern.
        for (const std::int32_t count : {0, 1, 256, 600}) {
            SCOPED_TRACE(std::to_string(depth) + " levels, " + std::to_string(count) + " bytes");
            // Plays the same calls on either kind of writer, with only the middle part differing.
            // The elements before and after the run show that the fast path picks up and leaves
            // the writer's state as single elements do. The levels stay open, and depth must not
            // exceed the three names.
            const auto write = [&](ser::XmlWriter& writer, bool fast) {
                static const char* const levels[] = {"L0", "L1", "L2"};
                for (int i = 0; i < depth; ++i) {
                    writer.beginElement(levels[i]);
                }
                writer.writeInt32("Before", 1);
                if (fast) {
                    writer.writeSignedBytes("e", bytes.data(), count);
                } else {
                    for (std::int32_t i = 0; i < count; ++i) {
                        // The byte is reinterpreted as signed before it is written, so 200 becomes
                        // -56.
                        writer.writeInt32("e", static_cast<std::int8_t>(bytes[i]));
                    }
                }
                writer.writeInt32("After", 2);
            };
            ser::XmlWriter fast;
            ser::XmlWriter generic;
            write(fast, true);
            write(generic, false);
            EXPECT_EQ(fast.toString(), generic.toString());
            EXPECT_EQ(fast.fileText(), generic.fileText());
            for (const auto indent :
                 {ser::XmlWriter::Indent::Tab, ser::XmlWriter::Indent::FourSpaces}) {
                std::string streamedFast;
                std::string streamedGeneric;
                // The sink collects the pieces. Only the joined texts are compared, so the two
                // writers may cut their output at different places. Both are finished before the
                // comparison.
                ser::XmlWriter a([&](std::string_view piece) { streamedFast += piece; }, indent);
                ser::XmlWriter b([&](std::string_view piece) { streamedGeneric += piece; }, indent);
                write(a, true);
                write(b, false);
                a.finish();
                b.finish();
                EXPECT_EQ(streamedFast, streamedGeneric);
            }
        }
    }
    // An element whose only child so far was a text gets its start tag first, as with any child.
    ser::XmlWriter fast;
    ser::XmlWriter generic;
    for (ser::XmlWriter* writer : {&fast, &generic}) {
        writer->beginElement("data");
        writer->writeText("t");
    }
    fast.writeSignedBytes("e", bytes.data(), 3);
    for (int i = 0; i < 3; ++i) {
        generic.writeInt32("e", static_cast<std::int8_t>(bytes[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ(fast.toString(), generic.toString());
}

TEST(ImageXmlGolden, GoodImagesReadAsWithEveryElementParsed)
{
    for (const Image& image : {patternImage(640, 480, 1), patternImage(7, 5, 3),
                               patternImage(4, 4, 1), patternImage(3, 5, 1), patternImage(0, 0, 1),
                               Image(16, 16, 3, Image::FormatPlanar, Image::ColourSpaceHsv)}) {
        SCOPED_TRACE(std::to_string(image.width()) + "x" + std::to_string(image.height()));
        const std::string text = imageDocument(image);
        expectSameOutcome(text);
        // The forms other writers and editors give the same document.
        std::string spaces = text;
        // The values in the document are numbers, so tabs and line breaks stand only between
        // elements, and replacing them changes no value.
        replaceAll(spaces, "\t", "    ");
        expectSameOutcome(spaces);
        std::string crlf = text;
        replaceAll(crlf, "\n", "\r\n");
        expectSameOutcome(crlf);
        std::string oneLine = text;
        replaceAll(oneLine, "\n", "");
        replaceAll(oneLine, "\t", "");
        expectSameOutcome(oneLine);
    }
}

TEST(ImageXmlGolden, DamagedAndHostileImagesFailAsWithEveryElementParsed)
{
    const std::string base = imageDocument(patternImage(8, 5, 1));
    // Pixel texts of the third and the twentieth byte replaced, elements added, removed or
    // broken, the document cut short.
    const std::vector<std::string> texts = {
        "256",     "-129", "999",   "1000",          "+5",        "-",    "+",  "5x",   " 5",
        "5 ",      "",     "&#53;", "<![CDATA[5]]>", "5<!--c-->", "<f/>", "-0", "0000", "00000",
        "\xC3\xA4"};
    std::vector<std::string> documents;
    // Each search starts one character after the previous hit, so the nested calls land on the
    // third pixel element.
    const std::size_t third = base.find("<e>", base.find("<e>", base.find("<e>") + 1) + 1);
    const std::size_t twentieth = [&] {
        std::size_t at = base.find("<e>");
        for (int i = 0; i < 19; ++i) {
            at = base.find("<e>", at + 1);
        }
        return at;
    }();
    for (const std::size_t at : {third, twentieth}) {
        // The pixel's text lies between at + 3, just after "<e>", and close. The third byte of the
        // pattern is 62, so its text is two characters long and close is at + 5.
        const std::size_t close = base.find("</e>", at);
        for (const std::string& text : texts) {
            std::string document = base;
            document.replace(at + 3, close - at - 3, text);
            documents.push_back(document);
        }
        // These go in directly before the chosen element, which stays whole. An added "<e>1</e>"
        // thus gives 41 pixels where the size says 40.
        for (const char* inserted :
             {"<e>1</e>", "<e/>", "<x>1</x>", "<!-- c -->", "text", "\v", "</e>", "<e>1</e >",
              "<e a=\"1\">1</e>", "<e><e>1</e></e>", "<quorva-byte-run i=\"0\"/>", "<E>1</E>"}) {
            std::string document = base;
            document.insert(at, inserted);
            documents.push_back(document);
        }
        std::string removed = base;
        // Removes the element with both tags, close + 4 being the end of "</e>", which leaves 39
        // pixels for a size of 40.
        removed.erase(at, close + 4 - at);
        documents.push_back(removed);
        // Cuts at each position from three characters before the element to one character after
        // its end. For a two-digit pixel that makes 14 documents, ending inside the start tag, the
        // number and the end tag in turn.
        for (std::size_t cut = at - 3; cut < close + 6; ++cut) {
            documents.push_back(base.substr(0, cut));
        }
    }
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"<Size>40</Size>", "<Size>41</Size>"},
             {"<Size>40</Size>", "<Size>39</Size>"},
             {"<Width>8</Width>", "<Width>9</Width>"},
             {"<Channels>1</Channels>", "<Channels>3</Channels>"},
             {"</data>", "<e>1</e></data>"},
             {"</OriginalImage>", "</OriginalImage><e>1</e>"},
             {"</Data>", "</Data>" + std::string(40, 'x')}}) {
        // A row whose first text does not occur would leave the document undamaged, so these texts
        // must match what the writer gives for the 8 x 5 image: 40 bytes and one channel.
        std::string document = base;
        replaceAll(document, from, to);
        documents.push_back(document);
    }
    // The pixel run nested beyond what the reader follows.
    std::string deep = base;
    // The forty <a> elements are opened but never closed. The search is case-sensitive, so the
    // root's <Data> stays as it is.
    replaceAll(
        deep, "<data>", "<data>" + [] {
            std::string open;
            for (int i = 0; i < 40; ++i) {
                open += "<a>";
            }
            return open;
        }());
    documents.push_back(deep);
    for (const std::string& document : documents) {
        // None of the edits removes <data>, and the shortest cut ends close to the third pixel.
        // Without that tag, substr would throw std::out_of_range.
        SCOPED_TRACE(document.substr(document.find("<data>"), 120));
        expectSameOutcome(document);
    }
}

// A fixed series of random damage to a document of a few runs: every outcome agrees.
TEST(ImageXmlGolden, RandomDamageReadsAsWithEveryElementParsed)
{
    const std::string base = imageDocument(patternImage(9, 6, 1));
    const std::string alphabet = "<>/e0123456789-+ \n\r\tx&;!E";
    // The standard fixes the engine's number series for a given seed, and plain remainders are
    // used instead of the library's distributions, whose results may differ between
    // implementations. A round number therefore names the same damage on each run.
    std::mt19937 random(20240531u);
    for (int round = 0; round < 3000; ++round) {
        std::string document = base;
        const int damages = 1 + static_cast<int>(random() % 3);
        for (int d = 0; d < damages; ++d) {
            // At most three single characters are erased, so the document never becomes empty and
            // the remainder is always a valid position.
            const std::size_t at = random() % document.size();
            switch (random() % 4) {
            case 0:
                document[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                document.erase(at, 1);
                break;
            case 2:
                document.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            default: {
                // Doubles a piece of 1 to 40 characters in place, which can repeat whole elements
                // or parts of tags. Near the end, substr takes what is left.
                const std::size_t length = 1 + random() % 40;
                document.insert(at, document.substr(at, length));
                break;
            }
            }
        }
        SCOPED_TRACE(round);
        expectSameOutcome(document);
        // The trace has named the round by now, and going on could add thousands of further
        // messages.
        if (HasFailure()) {
            break;
        }
    }
}

// The fuzzer's seeds.
TEST(ImageXmlGolden, CorpusReadsAsWithEveryElementParsed)
{
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVA_RECORD_XML_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // The first byte selects the kind of seed by its remainder and is not part of the
        // document, so it is dropped below. For example '2' is 50, remainder 2, an image.
        if (bytes.empty() || bytes[0] % 3 != 2) {
            continue; // not an image seed
        }
        SCOPED_TRACE(entry.path().filename().string());
        expectSameOutcome(bytes.substr(1));
        ++seen;
    }
    // A directory without image seeds would otherwise pass without having compared anything.
    EXPECT_GE(seen, 2);
}
