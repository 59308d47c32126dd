/*
 * Checks that frames, matchings, images and plain bytes written as record XML come back with the
 * same values, and that damaged documents are refused without changing the object being read into.
 * The round trips write a record with document(), which wraps it in one named element, and pass
 * the text to readDocument(), which opens an element by name before the read; both names have to
 * agree. twoObjectFrame() supplies the filled frame that the frame tests and the damaged documents
 * share. The test of hostile documents drives the reader itself, because it has to catch the
 * exception and then look at the target.
 */
#include "client/io/serialization/RecordXml.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vision/io/serialization/SerializationException.h"
#include "vision/util/FixedPoint.h"

namespace {

namespace ser = quorva::io::serialization;
using quorva::analysis::Frame;
using quorva::analysis::Polygon;
using quorva::database::Matchings;
using quorva::image::Image;

// An absolute square outline of side 2 * half around (cx, cy), Q14, as the analyzer leaves it.
Polygon square(std::int16_t cx, std::int16_t cy, std::int16_t half)
{
    Polygon polygon(5);
    // The two tables give the corner signs in order, counter-clockwise with y pointing up, and the
    // fifth point repeats the first to close the outline.
    const std::int16_t xs[5] = {-1, 1, 1, -1, -1};
    const std::int16_t ys[5] = {-1, -1, 1, 1, -1};
    for (int i = 0; i < 5; ++i) {
        // square(100, 100, 200) starts at (-100, -100), goes on to (300, -100) and (300, 300), and
        // so on. The centre plus or minus half must fit 16 bits, as the cast would wrap a larger
        // value.
        polygon.points[i] = quorva::util::packPoint(static_cast<std::int16_t>(cx + xs[i] * half),
                                                    static_cast<std::int16_t>(cy + ys[i] * half));
    }
    polygon.update();
    return polygon;
}

template <typename Write> std::string document(const char* top, Write write)
{
    ser::XmlWriter writer;
    writer.beginElement(top);
    write(writer);
    writer.endElement();
    return writer.toString();
}

// Catches nothing, so an exception from parsing or reading ends the calling test as a failure.
// That is why the round trips need no checks of their own for it.
template <typename Read> void readDocument(const std::string& text, const char* top, Read read)
{
    ser::XmlReader reader;
    ser::fromString(reader, text.c_str());
    reader.beginElement(top);
    read(reader);
    reader.endElement();
}

// Several values here are quoted as text by the rows of
// HostileDocumentsAreRefusedAndLeaveTheTarget: the counts 2, 1, 2 and 1 and the ID 40. Changing
// one means changing its row, which otherwise no longer finds its text.
Frame twoObjectFrame()
{
    Frame frame;
    // Needs more than 32 bits (2 to the 32nd is 4294967296), so a path that narrows the time would
    // lose part of it. The second time is negative to cover the sign.
    frame.ElapsedTime1stRun = 123456789012LL;
    frame.ElapsedTime2ndRun = -5;
    frame.BrokenUp = true;
    frame.ObjectCount = 2;
    frame.LastObjectCount = 1;
    frame.Cuts.ElapsedTime = 77;
    frame.Cuts.Count = 1;
    frame.Cuts.Cut[0] = {quorva::util::packPoint(100, -200), 3, quorva::util::packPoint(-8, 16), 9,
                         1};
    for (int i = 0; i < 2; ++i) {
        auto& object = frame.Objects[static_cast<std::size_t>(i)];
        object.ID = 40 + i;
        // Only the second object is clipped, so a flag that went to the wrong object would be
        // noticed.
        object.Clipped = i == 1;
        object.Polygon = square(static_cast<std::int16_t>(1000 * i), 500, 2000);
        // The descriptor is computed from the outline, so the outline has to be set first.
        quorva::analysis::FourierDescriptor::compute(object.Polygon, object.FourierDescriptor);
    }
    // Only the first object gets inner contours. The frame thus covers an object with holes next
    // to one that keeps its default count.
    auto& holed = frame.Objects[0];
    holed.InnerContourCount = 2;
    holed.InnerContours[0] = square(100, 100, 200);
    holed.InnerContours[1] = square(-300, 50, 100);
    return frame;
}

void expectSamePolygon(const Polygon& a, const Polygon& b)
{
    EXPECT_EQ(a.Position, b.Position);
    EXPECT_EQ(a.Left, b.Left);
    EXPECT_EQ(a.Bottom, b.Bottom);
    // Ends this helper before the loop when the counts differ, as the loop would read beyond the
    // shorter outline. The calling test goes on.
    ASSERT_EQ(a.count, b.count);
    for (std::int32_t i = 0; i < a.count; ++i) {
        EXPECT_EQ(a.points[i], b.points[i]) << "point " << i;
    }
}

TEST(RecordXmlTest, BytesAreSignedTextsAndReadBackFromEitherForm)
{
    // The edges of the signed range: 127 is the last value written as it is, 128 turns into -128
    // and 255 into -1.
    const std::uint8_t bytes[4] = {0, 127, 128, 255};
    const std::string text =
        document("Bytes", [&](ser::XmlWriter& w) { ser::writeBytes(w, bytes, 4); });
    for (const char* form : {"<e>0</e>", "<e>127</e>", "<e>-128</e>", "<e>-1</e>"}) {
        EXPECT_NE(text.find(form), std::string::npos) << form;
    }
    std::uint8_t back[4] = {};
    readDocument(text, "Bytes", [&](ser::XmlReader& r) { ser::readBytes(r, back, 4); });
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);

    std::uint8_t unsignedForm = 0;
    // Written by hand, because the writer gives the signed form, in which this byte would be -56.
    // The reader must take both.
    readDocument("<Data><Bytes><e>200</e></Bytes></Data>", "Bytes",
                 [&](ser::XmlReader& r) { ser::readBytes(r, &unsignedForm, 1); });
    EXPECT_EQ(unsignedForm, 200);
}

TEST(RecordXmlTest, FromStringReportsTinyXmlsDescription)
{
    // The same reader is used for all the failing parses, so a failed parse must not keep it from
    // reporting the next one.
    ser::XmlReader reader;
    for (const char* text : {"", "<Data><a></Data>"}) {
        SCOPED_TRACE(text);
        try {
            ser::fromString(reader, text);
            ADD_FAILURE() << "parsed";
        } catch (const ser::SerializationException& e) {
            EXPECT_NE(std::string(e.what()), "");
        }
    }
    // The loop above already fails if the empty text is accepted. What is left to check here is
    // the wording, which has to mention "empty".
    try {
        ser::fromString(reader, "");
    } catch (const ser::SerializationException& e) {
        EXPECT_NE(std::string(e.what()).find("empty"), std::string::npos) << e.what();
    }
}

TEST(RecordXmlTest, EmptyFrameWritesCountsAndNoObject)
{
    const std::string text =
        document("Frame", [](ser::XmlWriter& w) { ser::writeFrame(w, Frame()); });
    EXPECT_NE(text.find("<ObjectCount>0</ObjectCount>"), std::string::npos);
    EXPECT_NE(text.find("<LastObjectCount>0</LastObjectCount>"), std::string::npos);
    EXPECT_EQ(text.find("<Object>"), std::string::npos);
    // The target starts with two objects, a cut and BrokenUp set, so the zeros and the false below
    // can only come from the read.
    Frame back = twoObjectFrame();
    readDocument(text, "Frame", [&](ser::XmlReader& r) { ser::readFrame(r, back); });
    EXPECT_EQ(back.ObjectCount, 0);
    EXPECT_EQ(back.Cuts.Count, 0);
    EXPECT_FALSE(back.BrokenUp);
}

TEST(RecordXmlTest, FrameWithObjectsInnerContoursAndCutsRoundTrips)
{
    const Frame frame = twoObjectFrame();
    const std::string text =
        document("Frame", [&](ser::XmlWriter& w) { ser::writeFrame(w, frame); });
    EXPECT_NE(text.find("<ElapsedTime1stRun>123456789012</ElapsedTime1stRun>"), std::string::npos);
    Frame back;
    readDocument(text, "Frame", [&](ser::XmlReader& r) { ser::readFrame(r, back); });

    EXPECT_EQ(back.ElapsedTime1stRun, frame.ElapsedTime1stRun);
    EXPECT_EQ(back.ElapsedTime2ndRun, frame.ElapsedTime2ndRun);
    EXPECT_TRUE(back.BrokenUp);
    EXPECT_FALSE(back.ReAnalyzed);
    EXPECT_EQ(back.Cuts.ElapsedTime, 77);
    // A fatal check, because the lines below look at the first cut, which means something only if
    // one was read.
    ASSERT_EQ(back.Cuts.Count, 1);
    EXPECT_EQ(back.Cuts.Cut[0].Point1, frame.Cuts.Cut[0].Point1);
    EXPECT_EQ(back.Cuts.Cut[0].Point2, frame.Cuts.Cut[0].Point2);
    EXPECT_EQ(back.Cuts.Cut[0].Point2Index, 9);
    EXPECT_EQ(back.Cuts.Cut[0].ObjectIndex, 1);
    ASSERT_EQ(back.ObjectCount, 2);
    EXPECT_EQ(back.LastObjectCount, 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& a = frame.Objects[static_cast<std::size_t>(i)];
        const auto& b = back.Objects[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.ID, a.ID);
        EXPECT_EQ(b.Clipped, a.Clipped);
        // Equal points are not enough: the outline read back must also report that it owns them.
        EXPECT_TRUE(b.Polygon.owns());
        expectSamePolygon(a.Polygon, b.Polygon);
        EXPECT_EQ(b.FourierDescriptor.coefficients, a.FourierDescriptor.coefficients);
        EXPECT_EQ(b.InnerContourCount, a.InnerContourCount);
    }
    // Compares the second of the two inner contours, which differs from the first in centre and
    // size, so contours stored in the wrong order would fail.
    expectSamePolygon(frame.Objects[0].InnerContours[1], back.Objects[0].InnerContours[1]);
}

TEST(RecordXmlTest, MatchingsWithUnmatchedAndMatchedEntriesRoundTrip)
{
    Matchings matchings;
    matchings.ElapsedTime = 4242;
    matchings.count = 2;
    matchings.Matching[0].TemplateID = -1;
    matchings.Matching[0].PositionX = -2097152; // -1.0 in Q21
    // 3145728 is 1.5 on the Q21 scale, 1.5 * 2097152. Negative values and the largest 16-bit
    // confidence are included to reach the edges of the conversion to text.
    matchings.Matching[1] = {7, 3145728, -1048576, -51472, 32767, 12, 2};
    const std::string text =
        document("Matchings", [&](ser::XmlWriter& w) { ser::writeMatchings(w, matchings); });
    EXPECT_NE(text.find("<TemplateID>-1</TemplateID>"), std::string::npos);
    // 32767 / 32768 gives 0.999969 at six places. Going back, 0.999969 * 32768 is about 32766.98,
    // so the reader has to round to return to the 32767 expected below; cutting off the fraction
    // would give 32766.
    EXPECT_NE(text.find("<Confidence>0.999969</Confidence>"), std::string::npos);

    Matchings back;
    readDocument(text, "Matchings", [&](ser::XmlReader& r) { ser::readMatchings(r, back); });
    EXPECT_EQ(back.ElapsedTime, 4242);
    ASSERT_EQ(back.count, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& a = matchings.Matching[static_cast<std::size_t>(i)];
        const auto& b = back.Matching[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.TemplateID, a.TemplateID);
        EXPECT_EQ(b.PositionX, a.PositionX);
        EXPECT_EQ(b.PositionY, a.PositionY);
        EXPECT_EQ(b.Rotation, a.Rotation);
        EXPECT_EQ(b.Confidence, a.Confidence);
        EXPECT_EQ(b.Error, a.Error);
        EXPECT_EQ(b.PossibleCuts, a.PossibleCuts);
    }
}

TEST(RecordXmlTest, GreyAndPlanarHsvImagesRoundTrip)
{
    Image grey(16, 12, 1);
    Image hsv(8, 6, 3, Image::FormatPlanar, Image::ColourSpaceHsv);
    for (Image* image : {&grey, &hsv}) {
        for (std::int32_t i = 0; i < image->sizeInBytes(); ++i) {
            // The product is cut to a byte, so it passes 127 early: entry 4 is 148, which is
            // written as -108. Both images thus contain negative texts.
            image->data()[i] = static_cast<std::uint8_t>(i * 37);
        }
    }
    for (const Image* image : {&grey, &hsv}) {
        SCOPED_TRACE(image->channels());
        const std::string text =
            document("OriginalImage", [&](ser::XmlWriter& w) { ser::writeImage(w, *image); });
        // Starts as a default image, so size, channels, format and colour space must all come from
        // the document.
        Image back;
        readDocument(text, "OriginalImage", [&](ser::XmlReader& r) { ser::readImage(r, back); });
        EXPECT_EQ(back.width(), image->width());
        EXPECT_EQ(back.height(), image->height());
        EXPECT_EQ(back.channels(), image->channels());
        EXPECT_EQ(back.format(), image->format());
        EXPECT_EQ(back.colourSpace(), image->colourSpace());
        // Must hold before the memcmp, which reads that many bytes from both images.
        ASSERT_EQ(back.sizeInBytes(), image->sizeInBytes());
        EXPECT_EQ(std::memcmp(back.data(), image->data(), back.sizeInBytes()), 0);
    }
}

TEST(RecordXmlTest, FullSizeGreyImageWritesItsHeader)
{
    // No dimensions are given, so the header shows the constructor's defaults: 640 x 480 with one
    // channel, and 640 * 480 = 307200 bytes.
    const Image grey(Image::Init::Cleared);
    const std::string text =
        document("BinarizedImage", [&](ser::XmlWriter& w) { ser::writeImage(w, grey); });
    for (const char* part :
         {"<Channels>1</Channels>", "<Format>0</Format>", "<ColorSpace>0</ColorSpace>",
          "<Width>640</Width>", "<Height>480</Height>", "<Size>307200</Size>"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

// Each row takes a valid document, damages one place and expects a SerializationException
// with the target untouched.
TEST(RecordXmlTest, HostileDocumentsAreRefusedAndLeaveTheTarget)
{
    const Frame frame = twoObjectFrame();
    const std::string frameText =
        document("Frame", [&](ser::XmlWriter& w) { ser::writeFrame(w, frame); });
    // The remaining fields keep their defaults, which gives the "0.000000" confidence that one of
    // the rows replaces.
    Matchings matchings;
    matchings.count = 1;
    const std::string matchingsText =
        document("Matchings", [&](ser::XmlWriter& w) { ser::writeMatchings(w, matchings); });
    // Four cleared pixels, so the size is 4 and the first "<e>0</e>" is the first pixel.
    Image small(2, 2, 1, 0, 0, Image::Init::Cleared);
    const std::string imageText =
        document("Image", [&](ser::XmlWriter& w) { ser::writeImage(w, small); });

    enum Kind { FrameDoc, MatchingsDoc, ImageDoc };
    // The text in from must occur in the valid document of its kind. Most rows include the "<"
    // after the number, so that the whole number has to match and not just its first digits.
    struct Row {
        const char* name;
        Kind kind;
        const char* from;
        const char* to;
    };
    // The rows cover counts out of range, texts that are no numbers, and numbers that contradict
    // each other. Some would look harmless if narrowed too early: a width of 70000 cut to 16 bits
    // is 4464, an ordinary positive width.
    const Row rows[] = {
        {"object count 26", FrameDoc, "<ObjectCount>2<", "<ObjectCount>26<"},
        {"negative object count", FrameDoc, "<ObjectCount>2<", "<ObjectCount>-1<"},
        {"last object count 26", FrameDoc, "<LastObjectCount>1<", "<LastObjectCount>26<"},
        {"inner count 101", FrameDoc, "<InnerContourCount>2<", "<InnerContourCount>101<"},
        {"cut count 26", FrameDoc, "<Count>1<", "<Count>26<"},
        {"unreadable object id", FrameDoc, "<ID>40<", "<ID>forty<"},
        {"unreadable outline left", FrameDoc, "<Left>", "<Left>x"},
        {"unreadable descriptor length", FrameDoc, "<PolygonLength>", "<PolygonLength>y"},
        {"object count above what is present", FrameDoc, "<ObjectCount>2<", "<ObjectCount>3<"},
        {"matchings count 26", MatchingsDoc, "<Count>1<", "<Count>26<"},
        {"unreadable confidence", MatchingsDoc, "<Confidence>0.000000<", "<Confidence>x<"},
        {"image size off by one", ImageDoc, "<Size>4<", "<Size>5<"},
        {"image size huge", ImageDoc, "<Size>4<", "<Size>2147483647<"},
        {"negative width", ImageDoc, "<Width>2<", "<Width>-2<"},
        {"width beyond 16 bits", ImageDoc, "<Width>2<", "<Width>70000<"},
        {"two channels", ImageDoc, "<Channels>1<", "<Channels>2<"},
        {"byte out of range", ImageDoc, "<e>0</e>", "<e>300</e>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string& valid = row.kind == FrameDoc       ? frameText
                                   : row.kind == MatchingsDoc ? matchingsText
                                                              : imageText;
        std::string text = valid;
        const std::size_t at = text.find(row.from);
        // A row that no longer matches the writer's output stops the test here, instead of reading
        // an undamaged document.
        ASSERT_NE(at, std::string::npos);
        // Changes the first occurrence only, so in a frame with several outlines a single "<Left>"
        // is damaged.
        text.replace(at, std::strlen(row.from), row.to);

        // The targets are made anew for each row and carry values that the documents do not have,
        // such as ID 99 and a width of 3, so that even a partial write would be seen.
        Frame frameTarget;
        frameTarget.ObjectCount = 1;
        frameTarget.Objects[0].ID = 99;
        Matchings matchingsTarget;
        matchingsTarget.count = 3;
        Image imageTarget(3, 3, 1, 0, 0, Image::Init::Cleared);
        ser::XmlReader reader;
        // Parsing stays outside the try block: the damaged texts are still well-formed XML, and a
        // refusal counts only if it comes from reading the record. An exception here fails the
        // test.
        ser::fromString(reader, text.c_str());
        try {
            switch (row.kind) {
            case FrameDoc:
                reader.beginElement("Frame");
                ser::readFrame(reader, frameTarget);
                break;
            case MatchingsDoc:
                reader.beginElement("Matchings");
                ser::readMatchings(reader, matchingsTarget);
                break;
            case ImageDoc:
                reader.beginElement("Image");
                ser::readImage(reader, imageTarget);
                break;
            }
            // Reached only if the read returned without throwing.
            ADD_FAILURE() << "read";
        } catch (const ser::SerializationException&) {
        }
        // All three targets are checked for every row; the two that the row does not use simply
        // keep their values.
        EXPECT_EQ(frameTarget.ObjectCount, 1);
        EXPECT_EQ(frameTarget.Objects[0].ID, 99);
        EXPECT_EQ(matchingsTarget.count, 3);
        EXPECT_EQ(imageTarget.width(), 3);
    }
}

} // namespace
