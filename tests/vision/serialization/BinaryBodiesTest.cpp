// Golden bytes of every record body, laid out by hand from the body tables, and round trips at
// the extremes of each field.
#include "BodyTestSupport.h"

#include "vision/analysis/Frame.h"
#include "vision/camera/CameraFactory.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/image/Image.h"
#include "vision/io/serialization/ConfigurationBody.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/GeometryBody.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/io/serialization/StreamingFlagsBody.h"
#include "vision/io/serialization/TemplateBody.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"
#include "vision/io/serialization/TimeStampBody.h"

#include <cstring>
#include <limits>

using namespace bodytest;
using namespace quorva::io::serialization;
using quorva::util::packComplex;
using quorva::util::packPoint;

namespace {

// This name is both the key given to CameraFactory::find and the text at the head of the camera
// body, where its 28 characters appear as the length 0x1c.
const std::string StillImage = "Still Image Camera (640x480)";

// Gain, the thresholds and the H, S and V bounds each get a different value, so two of them
// swapped in the writer or reader change the golden bytes. ExtremesRoundTrip also starts from this
// config, because the body begins with the implementation name and that has to be set before
// writing.
quorva::camera::CameraConfig distinctCameraConfig()
{
    quorva::camera::CameraConfig config;
    config.implementation = quorva::camera::CameraFactory::singleton().find(StillImage);
    config.TriggerMode = 1;
    // Goes out as 45 23 01 00. The value needs more than 16 bits, so a field narrowed to two bytes
    // would lose the 01.
    config.ShutterTime = 0x12345;
    config.Gain = 0x03;
    config.ThresholdLow = 0x10;
    config.ThresholdHigh = 0x20;
    config.LowerValH = 0x31;
    config.GreaterValH = 0x32;
    config.LowerValS = 0x41;
    config.GreaterValS = 0x42;
    config.LowerValV = 0x51;
    config.GreaterValV = 0x52;
    config.Invert = true;
    return config;
}

// The values follow the body order: 0x11 to 0x16 for the base matrix, 0x21 to 0x25 for the scalars
// (with -1 in place of 0x23), 0x31 to 0x36 for the combined matrix. A misplaced field can
// therefore be recognised from the byte dump alone.
quorva::database::Transform distinctTransform()
{
    quorva::database::Transform t;
    t.BaseMatrix = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
    t.ScaleX = 0x21;
    t.ScaleY = 0x22;
    t.OffsetX = -1;
    t.OffsetY = 0x24;
    t.Rotation = 0x25;
    // The two flags differ, so writing them in the wrong order shows up as 00 01 instead of 01 00.
    t.FlipAxes = true;
    t.RotateFirst = false;
    // These numbers do not follow from the base matrix, scale, offset or rotation above. The round
    // trip passes only if the combined matrix is carried as stored and not worked out again on
    // either side.
    t.CombinedMatrix = {0x31, 0x32, 0x33, 0x34, 0x35, -0x36};
    return t;
}

// Builds a template whose contents depend only on the two counts, so a test can lay the same bytes
// by hand with layPolygon and layDescriptor. The outline uses seed 5 and inner contour i uses seed
// 20 + i. innerCount must fit the contour slots; ExtremesRoundTrip goes up to 100.
quorva::database::Template distinctTemplate(std::int32_t innerCount, std::int32_t points)
{
    quorva::database::Template t;
    t.ID = 7;
    t.GripPoint = packPoint(258, -2);
    t.GripHeight = 11;
    t.GripRotation = 51472;
    t.Rotation = -13;
    t.Height = 14;
    t.Polygon = makePolygon(5, points);
    t.ConsiderInnerContours = false;
    t.InnerContourCount = innerCount;
    for (std::int32_t i = 0; i < innerCount; ++i) {
        const auto s = static_cast<std::size_t>(i);
        t.InnerContours[s] = makePolygon(20 + i, 3);
        // Even contours are active and odd ones are not, so neighbouring contours differ in the
        // flag as well as in the numbers.
        t.IsActive[s] = i % 2 == 0;
        t.Length[s] = 100 + i;
        t.Distance[s] = 200 + i;
        // Contour 1 gets length 101, distance 201 and angle -301. The three ranges do not overlap,
        // which exposes values exchanged between fields or between contours.
        t.Angle[s] = -300 - i;
    }
    t.FirstInnerContourAngle = 99;
    // Seeds 1 and 2 keep the plain and rotated descriptors apart, so a writer that emitted the
    // same one twice would fail.
    t.FourierDescriptor = makeDescriptor(1);
    t.FourierDescriptorRotated = makeDescriptor(2);
    return t;
}

// The polygon fields of makePolygon(seed, count).
void layPolygon(Layout& l, std::int32_t seed, std::int32_t count)
{
    // Must stay in step with makePolygon, since the golden tests compare the two. Seed 5 gives the
    // point (5, -5), then 1005, -15, -25, 35 and 45, then the point count. This head takes 20
    // bytes and each outline point adds 4.
    l.point(seed, -seed).i32(1000 + seed).i16(-10 - seed).i16(-20 - seed).i16(30 + seed);
    l.i16(40 + seed).i32(count);
    for (std::int32_t i = 0; i < count; ++i) {
        // With seed 5 the outline starts (-5, 5), (2, 4), (9, 3), so both coordinates change from
        // point to point and negative values occur.
        l.point(i * 7 - seed, seed - i);
    }
}

// The descriptor fields of makeDescriptor(seed).
void layDescriptor(Layout& l, std::int32_t seed)
{
    // The coefficient count is written ahead of the coefficients, even though it is 15 in both
    // descriptors of a template. A descriptor takes 4 + 15 * 4 + 8 = 72 bytes.
    l.i32(15);
    for (std::int32_t k = 0; k < 15; ++k) {
        // For seed 1 and k = 2 this lays 3 and -201, one 16-bit value for each half of the packed
        // complex number.
        l.i16(seed + k).i16(-seed - 100 * k);
    }
    l.i32(seed * 3 + 1).i32(seed * 5 + 2);
}

// Compares inner contours only up to InnerContourCount, so whatever lies in the slots beyond the
// count does not matter. SCOPED_TRACE adds the contour number to a failure reported from the
// nested polygon check.
void expectSameTemplate(const quorva::database::Template& a, const quorva::database::Template& b)
{
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_EQ(a.GripPoint, b.GripPoint);
    EXPECT_EQ(a.GripHeight, b.GripHeight);
    EXPECT_EQ(a.GripRotation, b.GripRotation);
    EXPECT_EQ(a.Rotation, b.Rotation);
    EXPECT_EQ(a.Height, b.Height);
    expectSamePolygon(a.Polygon, b.Polygon);
    EXPECT_EQ(a.ConsiderInnerContours, b.ConsiderInnerContours);
    // A fatal check, because the loop below indexes both templates with a's count. It leaves only
    // this helper; the calling test runs on.
    ASSERT_EQ(a.InnerContourCount, b.InnerContourCount);
    for (std::int32_t i = 0; i < a.InnerContourCount; ++i) {
        const auto s = static_cast<std::size_t>(i);
        SCOPED_TRACE("inner contour " + std::to_string(i));
        expectSamePolygon(a.InnerContours[s], b.InnerContours[s]);
        EXPECT_EQ(a.IsActive[s], b.IsActive[s]);
        EXPECT_EQ(a.Length[s], b.Length[s]);
        EXPECT_EQ(a.Distance[s], b.Distance[s]);
        EXPECT_EQ(a.Angle[s], b.Angle[s]);
    }
    EXPECT_EQ(a.FirstInnerContourAngle, b.FirstInnerContourAngle);
    expectSameDescriptor(a.FourierDescriptor, b.FourierDescriptor);
    expectSameDescriptor(a.FourierDescriptorRotated, b.FourierDescriptorRotated);
}

// Only the first time field varies with n; the remaining ones are fixed, so the expected bytes can
// be written as n, 1, 2, 3, 4, 5, 2026 and a false flag.
quorva::logging::LogEntry entry(std::int32_t n, std::int32_t level, const std::string& text)
{
    return quorva::logging::LogEntry(
        quorva::util::DateTime::fromFields(n, 1, 2, 3, 4, 5, 2026, false), level, text);
}

} // namespace

TEST(BinaryBodies, CameraConfigGoldenBytes)
{
    // Length and name take 4 + 28 bytes, the two 32-bit fields 8, then come nine single bytes and
    // the Invert flag, 50 in all. Bodies name the implementation in text, so renaming a camera
    // changes the format.
    const Bytes expected = {
        0x1c, 0x00, 0x00, 0x00, 'S',  't',  'i',  'l',  'l',  ' ',  'I',  'm',  'a',
        'g',  'e',  ' ',  'C',  'a',  'm',  'e',  'r',  'a',  ' ',  '(',  '6',  '4',
        '0',  'x',  '4',  '8',  '0',  ')',  0x01, 0x00, 0x00, 0x00, 0x45, 0x23, 0x01,
        0x00, 0x03, 0x10, 0x20, 0x31, 0x32, 0x41, 0x42, 0x51, 0x52, 0x01,
    };
    ASSERT_EQ(expected.size(), 50u);
    const auto config = distinctCameraConfig();
    // Writing and reading are both checked against the hand-made bytes. A plain round trip would
    // miss a mistake made the same way on both sides.
    EXPECT_EQ(written([&](BinaryWriter& w) { writeCameraConfig(w, config); }), expected);
    EXPECT_EQ(readAll(expected, readCameraConfig), config);
}

TEST(BinaryBodies, AnalyzerConfigGoldenBytes)
{
    // The implementation is left at its default, and the expected bytes show that this default is
    // written as SoftwarePolygonExtractor.
    quorva::analysis::AnalyzerConfig config;
    config.MinPolygonSize = 0x01020304;
    config.MaxPolygonSize = -2;
    config.MaxPolygonError = 0x0506;
    config.AllowNestedObjects = true;
    config.PerformLensCorrection = false;
    config.LensCorrectionParams.K1 = {0x11, -0x12, 0x13, 0x14};
    config.ClippingFrame.Top = {0x21, true};
    config.ClippingFrame.Right = {0x22, false};
    config.ClippingFrame.Bottom = {-0x23, true};
    config.ClippingFrame.Left = {0x24, false};
    config.ROI = {0x31, 0x32, 0x33, -0x34};
    // The name takes 28 bytes, the polygon limits and flags 12, K1 16, the clipping frame 12 and
    // the ROI 8, which makes 76. Each clipping side is a 16-bit size followed by its flag, in the
    // order top, right, bottom, left; -0x23 appears as dd ff.
    const Bytes expected =
        Layout()
            .str("SoftwarePolygonExtractor")
            .raw({0x04, 0x03, 0x02, 0x01, 0xfe, 0xff, 0xff, 0xff, 0x06, 0x05, 0x01, 0x00})
            .raw({0x11, 0, 0, 0, 0xee, 0xff, 0xff, 0xff, 0x13, 0, 0, 0, 0x14, 0, 0, 0})
            .raw({0x21, 0, 1, 0x22, 0, 0, 0xdd, 0xff, 1, 0x24, 0, 0})
            .raw({0x31, 0, 0x32, 0, 0x33, 0, 0xcc, 0xff})
            .bytes();
    ASSERT_EQ(expected.size(), 76u);
    EXPECT_EQ(written([&](BinaryWriter& w) { writeAnalyzerConfig(w, config); }), expected);
    const auto read = readAll(expected, readAnalyzerConfig);
    EXPECT_EQ(read.implementation, config.implementation);
    // Writing the read config again compares all the fields in the body at once. Matching bytes
    // mean the reader lost nothing that the writer puts out.
    EXPECT_EQ(written([&](BinaryWriter& w) { writeAnalyzerConfig(w, read); }), expected);
}

TEST(BinaryBodies, SmallRecordsGoldenBytes)
{
    // Six matrix entries, five scalars, two flag bytes and six more entries: 24 + 20 + 2 + 24 = 70
    // bytes. The flags are not padded, so the combined matrix starts at offset 46, which is not a
    // multiple of four.
    const Bytes transform = {
        0x11, 0, 0,    0, 0x12, 0, 0,    0, 0x13, 0,    0,    0, 0x14, 0,    0,    0,    0x15, 0,
        0,    0, 0x16, 0, 0,    0, 0x21, 0, 0,    0,    0x22, 0, 0,    0,    0xff, 0xff, 0xff, 0xff,
        0x24, 0, 0,    0, 0x25, 0, 0,    0, 0x01, 0x00, 0x31, 0, 0,    0,    0x32, 0,    0,    0,
        0x33, 0, 0,    0, 0x34, 0, 0,    0, 0x35, 0,    0,    0, 0xca, 0xff, 0xff, 0xff,
    };
    ASSERT_EQ(transform.size(), 70u);
    EXPECT_EQ(written([](BinaryWriter& w) { writeTransform(w, distinctTransform()); }), transform);
    EXPECT_EQ(readAll(transform, readTransform), distinctTransform());

    const Bytes divider = {0x01, 0x33, 0x33, 0x33, 0x03};
    // 53687091 is 0x03333333, hence 33 33 33 03 after the flag byte.
    const quorva::breakup::BreakupConfig breakup{true, 53687091};
    EXPECT_EQ(written([&](BinaryWriter& w) { writeBreakupConfig(w, breakup); }), divider);
    EXPECT_EQ(readAll(divider, readBreakupConfig), breakup);

    // Seven 32-bit values and one flag byte, 7 * 4 + 1 = 29, in the argument order of fromFields.
    // The year 2026 is 0x07ea and appears as ea 07 00 00.
    const Bytes stamp = {0x7b, 0,    0, 0, 0x2d, 0,    0, 0, 0x1e, 0,    0,    0, 0x0d, 0,   0,
                         0,    0x1a, 0, 0, 0,    0x0c, 0, 0, 0,    0xea, 0x07, 0, 0,    0x00};
    ASSERT_EQ(stamp.size(), 29u);
    const auto time = quorva::util::DateTime::fromFields(123, 45, 30, 13, 26, 12, 2026, false);
    EXPECT_EQ(written([&](BinaryWriter& w) { writeTimeStamp(w, time); }), stamp);
    EXPECT_EQ(readAll(stamp, readTimeStamp), time);

    // The body is the 32-bit error, four flag bytes and three 32-bit limits, 20 bytes in total.
    // The flags travel in the order lengths, angles, distances, rotation.
    quorva::database::comparators::AdvancedComparator advanced;
    advanced.MaxError = 0x01020304;
    advanced.CompareLengths = false;
    advanced.CompareAngles = true;
    advanced.CompareDistances = false;
    advanced.CorrectRotation = true;
    advanced.LengthsMaxDiff = 0x11;
    advanced.AnglesMaxDiff = 0x12;
    advanced.DistMaxDiff = 0x13;
    const Bytes advancedBytes = {0x04, 0x03, 0x02, 0x01, 0, 1, 0,    1, 0x11, 0,
                                 0,    0,    0x12, 0,    0, 0, 0x13, 0, 0,    0};
    EXPECT_EQ(written([&](BinaryWriter& w) { writeAdvancedComparator(w, advanced); }),
              advancedBytes);
    EXPECT_EQ(readAll(advancedBytes, readAdvancedComparator), advanced);
    // With the flags 0 1 0 1 above, this second pattern tells every pair of flags apart.
    advanced.CompareLengths = true;
    // Over the two patterns lengths reads 0 1, angles 1 1, distances 0 0 and rotation 1 0. No two
    // flags share a history, so any exchange fails in at least one pattern.
    advanced.CompareAngles = true;
    advanced.CompareDistances = false;
    advanced.CorrectRotation = false;
    const Bytes advancedFlags = {0x04, 0x03, 0x02, 0x01, 1, 1, 0,    0, 0x11, 0,
                                 0,    0,    0x12, 0,    0, 0, 0x13, 0, 0,    0};
    EXPECT_EQ(written([&](BinaryWriter& w) { writeAdvancedComparator(w, advanced); }),
              advancedFlags);
    EXPECT_EQ(readAll(advancedFlags, readAdvancedComparator), advanced);

    // An 8-byte time and a 16-bit count are followed by one 20-byte matching: a 16-bit value,
    // three 32-bit values and three 16-bit values. Only as many matchings as the count says are on
    // the wire, not the whole array.
    const Bytes matchings = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x01, 0x00,
                             0x03, 0x00, 0x11, 0x00, 0x00, 0x00, 0xfe, 0xff, 0xff, 0xff,
                             0x13, 0x00, 0x00, 0x00, 0x14, 0x00, 0x15, 0x00, 0xff, 0xff};
    quorva::database::Matchings m;
    m.ElapsedTime = 0x0102030405060708LL;
    m.count = 1;
    m.Matching[0] = {3, 0x11, -2, 0x13, 0x14, 0x15, -1};
    EXPECT_EQ(written([&](BinaryWriter& w) { writeMatchings(w, m); }), matchings);
    const auto readM = readAll(matchings, readMatchings);
    EXPECT_EQ(readM.ElapsedTime, m.ElapsedTime);
    // Fatal, since the entry checked next is meaningful only if one matching was read.
    ASSERT_EQ(readM.count, 1);
    EXPECT_EQ(readM.Matching[0], m.Matching[0]);
}

// The mask becomes four bytes, lowest bit first: 12 is binary 1100 and gives 0 0 1 1. Bits above
// the fourth have no place in the body, so 0xf0 is written as zeros and comes back as 0.
TEST(BinaryBodies, StreamingFlags)
{
    struct Row {
        std::int32_t mask;
        Bytes bytes;
    };
    const std::vector<Row> rows = {{0, {0, 0, 0, 0}},   {15, {1, 1, 1, 1}}, {12, {0, 0, 1, 1}},
                                   {5, {1, 0, 1, 0}},   {1, {1, 0, 0, 0}},  {8, {0, 0, 0, 1}},
                                   {0xf0, {0, 0, 0, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        EXPECT_EQ(written([&](BinaryWriter& w) { writeStreamingFlags(w, row.mask); }), row.bytes);
        EXPECT_EQ(readAll(row.bytes, readStreamingFlags), row.mask & 0x0f);
    }
    // Any non-zero byte is a set flag.
    EXPECT_EQ(readAll(Bytes{0x80, 0x00, 0xff, 0x02}, readStreamingFlags), 13);
}

TEST(BinaryBodies, TemplateGoldenBytes)
{
    Layout l;
    l.i32(7).point(258, -2).i32(11).i32(51472).i32(-13).i32(14);
    layPolygon(l, 5, 4);
    l.boolean(false).i32(0).i32(99);
    layDescriptor(l, 1);
    layDescriptor(l, 2);
    // The fields up to the outline take 24 bytes, the outline 20 + 4 * 4 = 36, the flag, contour
    // count and first angle 9, and the two descriptors 2 * 72 = 144. Together that is 213.
    ASSERT_EQ(l.size(), 213u);

    const auto templ = distinctTemplate(0, 4);
    EXPECT_EQ(written([&](BinaryWriter& w) { writeTemplate(w, templ); }), l.bytes());
    expectSameTemplate(readAll(l.bytes(), readTemplate), templ);
}

// Memory keeps the polygons, active flags, lengths, distances and angles in parallel arrays, but
// the body completes one contour before starting the next. Writing array by array would keep the
// size and break the format.
TEST(BinaryBodies, TemplateInnerContoursTravelContourByContour)
{
    Layout l;
    l.i32(7).point(258, -2).i32(11).i32(51472).i32(-13).i32(14);
    layPolygon(l, 5, 2);
    l.boolean(false).i32(2);
    layPolygon(l, 20, 3);
    l.boolean(true).i32(100).i32(200).i32(-300);
    layPolygon(l, 21, 3);
    l.boolean(false).i32(101).i32(201).i32(-301);
    // The first contour angle comes once, after the last contour, although it sits outside the
    // per-contour data in memory as well.
    l.i32(99);
    layDescriptor(l, 1);
    layDescriptor(l, 2);

    const auto templ = distinctTemplate(2, 2);
    EXPECT_EQ(written([&](BinaryWriter& w) { writeTemplate(w, templ); }), l.bytes());
    expectSameTemplate(readAll(l.bytes(), readTemplate), templ);
}

// Pins the smallest database body: name, transform, comparator settings and template count, 18 +
// 70 + 4 + 4 = 96 bytes. In the identity transform the ones are stored as 0x00008000, so the four
// matrix diagonals and the two scales read 00 80 00 00.
TEST(BinaryBodies, TemplateDatabaseGoldenBytes)
{
    const Bytes expected = {
        0x0e,
        0x00,
        0x00,
        0x00,
        'O',
        'u',
        't',
        'e',
        'r',
        ' ',
        'c',
        'o',
        'n',
        't',
        'o',
        'u',
        'r',
        's',
        // identity transform
        0x00,
        0x80,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0x00,
        0x80,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0x00,
        0x80,
        0,
        0,
        0x00,
        0x80,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0x00,
        0x00,
        0x00,
        0x80,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0x00,
        0x80,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        // MaxError 0.01 in Q30, no templates
        0x0a,
        0xd7,
        0xa3,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
    };
    ASSERT_EQ(expected.size(), 96u);
    DatabaseContents contents;
    contents.config.implementation =
        quorva::database::ComparatorFactory::singleton().find("Outer contours");
    // MaxError is not set here, so the expected bytes also fix the default of StereoComparator:
    // 0x00a3d70a is 10737418.
    contents.comparator = std::make_unique<quorva::database::comparators::StereoComparator>();
    EXPECT_EQ(written([&](BinaryWriter& w) { writeTemplateDatabase(w, contents); }), expected);

    const DatabaseContents read = readAll(expected, readTemplateDatabase);
    EXPECT_EQ(read.config.implementation, contents.config.implementation);
    EXPECT_EQ(read.config.transform, quorva::database::Transform());
    // The body has no separate tag for the comparator type. The reader has to pick it from the
    // implementation name, and the cast proves that "Outer contours" produced a StereoComparator.
    const auto* stereo =
        dynamic_cast<const quorva::database::comparators::StereoComparator*>(read.comparator.get());
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->MaxError, 10737418);
    EXPECT_TRUE(read.templates.empty());
}

// This implementation name leads to the other comparator type, whose settings take 20 bytes
// instead of 4. The templates start behind them, so a comparator of the wrong type would shift all
// that follows.
TEST(BinaryBodies, TemplateDatabaseWithTemplatesRoundTrips)
{
    DatabaseContents contents;
    contents.config.implementation =
        quorva::database::ComparatorFactory::singleton().find("Outer and inner contours");
    contents.config.transform = distinctTransform();
    auto advanced = std::make_unique<quorva::database::comparators::AdvancedComparator>();
    advanced->MaxError = 1;
    advanced->CompareAngles = true;
    advanced->DistMaxDiff = -5;
    contents.comparator = std::move(advanced);
    for (std::int32_t i = 0; i < 32; ++i) {
        // Contour counts cycle through 0, 1 and 2 and outlines grow from 4 to 35 points, so
        // neighbouring templates differ in length. A reader that misjudged one would start the
        // next at the wrong byte.
        contents.templates.push_back(distinctTemplate(i % 3, 4 + i));
        // distinctTemplate sets the ID to 7 every time; the index replaces it so that templates
        // out of order are noticed.
        contents.templates.back().ID = i;
    }
    const Bytes bytes = written([&](BinaryWriter& w) { writeTemplateDatabase(w, contents); });
    const DatabaseContents read = readAll(bytes, readTemplateDatabase);
    EXPECT_EQ(read.config.implementation, contents.config.implementation);
    EXPECT_EQ(read.config.transform, contents.config.transform);
    const auto* readAdvanced =
        dynamic_cast<const quorva::database::comparators::AdvancedComparator*>(
            read.comparator.get());
    ASSERT_NE(readAdvanced, nullptr);
    EXPECT_EQ(*readAdvanced, dynamic_cast<const quorva::database::comparators::AdvancedComparator&>(
                                 *contents.comparator));
    ASSERT_EQ(read.templates.size(), 32u);
    for (std::size_t i = 0; i < 32; ++i) {
        SCOPED_TRACE("template " + std::to_string(i));
        expectSameTemplate(read.templates[i], contents.templates[i]);
    }
}

TEST(BinaryBodies, ImageGoldenBytes)
{
    quorva::image::Image image(2, 1, 3, quorva::image::Image::FormatInterleaved,
                               quorva::image::Image::ColourSpaceRgb);
    const std::uint8_t pixels[] = {1, 2, 3, 250, 251, 252};
    std::memcpy(image.data(), pixels, sizeof pixels);
    // An 11-byte header holds the channel count, two single bytes for format and colour space,
    // 16-bit width and height, and the 32-bit pixel byte count. Here that count is 2 * 1 * 3 = 6.
    const Bytes expected = {0x03, 0x01, 0x01, 0x02, 0x00, 0x01, 0x00, 0x06, 0x00,
                            0x00, 0x00, 1,    2,    3,    250,  251,  252};
    EXPECT_EQ(written([&](BinaryWriter& w) { writeImage(w, image); }), expected);

    quorva::image::Image read;
    // readImage fills an image supplied by the caller, so the lambda returns a dummy 0 merely to
    // give readAll a result.
    readAll(expected, [&](BinaryReader& r) {
        readImage(r, read);
        return 0;
    });
    EXPECT_EQ(read.width(), 2);
    EXPECT_EQ(read.height(), 1);
    EXPECT_EQ(read.channels(), 3);
    EXPECT_EQ(read.format(), quorva::image::Image::FormatInterleaved);
    EXPECT_EQ(read.colourSpace(), quorva::image::Image::ColourSpaceRgb);
    EXPECT_EQ(Bytes(read.data(), read.data() + 6), Bytes(pixels, pixels + 6));

    quorva::image::Image grey(quorva::image::Image::Init::Cleared);
    // The 11 header bytes plus 307200 pixel bytes, which equals 640 * 480 at one byte per pixel.
    EXPECT_EQ(written([&](BinaryWriter& w) { writeImage(w, grey); }).size(), 307211u);
}

// Reading into an image that already has the right shape must reuse its memory, so a pointer taken
// from data() earlier stays usable. The body describes 2 by 2 pixels in one channel, the shape of
// the target.
TEST(BinaryBodies, ImageReaderKeepsTheBufferOfAnUnchangedShape)
{
    quorva::image::Image target(2, 2, 1);
    const std::uint8_t* buffer = target.data();
    const Bytes body = {1, 0, 0, 2, 0, 2, 0, 4, 0, 0, 0, 9, 8, 7, 6};
    readAll(body, [&](BinaryReader& r) {
        readImage(r, target);
        return 0;
    });
    // The address shows that nothing was reallocated, and the next check shows that the new pixels
    // did arrive in that memory.
    EXPECT_EQ(target.data(), buffer);
    EXPECT_EQ(Bytes(target.data(), target.data() + 4), (Bytes{9, 8, 7, 6}));
}

TEST(BinaryBodies, FrameGoldenBytes)
{
    Layout empty;
    // With no cuts and no objects only the fixed part is left: three 64-bit times, two flags and
    // three 16-bit counts, 24 + 2 + 6 = 32 bytes.
    empty.i64(0).i64(0).boolean(false).boolean(false).i64(0).i16(0).i16(0).i16(0);
    ASSERT_EQ(empty.size(), 32u);
    auto frame = std::make_unique<quorva::analysis::Frame>();
    EXPECT_EQ(written([&](BinaryWriter& w) { writeFrame(w, *frame); }), empty.bytes());

    frame->ElapsedTime1stRun = 0x1111;
    frame->ElapsedTime2ndRun = -0x2222;
    frame->BrokenUp = true;
    frame->ReAnalyzed = false;
    frame->Cuts.ElapsedTime = 0x3333;
    frame->Cuts.Count = 1;
    frame->Cuts.Cut[0] = {packPoint(1, -2), 3, packPoint(-4, 5), 6, 0};
    frame->ObjectCount = 1;
    // Set apart from ObjectCount on purpose: 4 is only a number in the body, and just one object
    // follows it.
    frame->LastObjectCount = 4;
    auto& object = frame->Objects[0];
    object.ID = 9;
    object.Cropped = false;
    object.Clipped = true;
    object.Polygon = makePolygon(3, 2);
    object.FourierDescriptor = makeDescriptor(6);
    object.InnerContourCount = 1;
    object.InnerContours[0] = makePolygon(8, 1);

    Layout l;
    // The cut count is followed at once by its cuts, 20 bytes each, and the two object counts come
    // only after them. A reader must consume the cuts before it can find the number of objects.
    l.i64(0x1111).i64(-0x2222).boolean(true).boolean(false).i64(0x3333).i16(1);
    l.point(1, -2).i32(3).point(-4, 5).i32(6).i32(0);
    l.i16(1).i16(4);
    l.i32(9).boolean(false).boolean(true);
    layPolygon(l, 3, 2);
    layDescriptor(l, 6);
    // Inner contours of an object are bare polygons. Unlike those of a template, they have no
    // active flag, length, distance or angle behind them.
    l.i32(1);
    layPolygon(l, 8, 1);
    EXPECT_EQ(written([&](BinaryWriter& w) { writeFrame(w, *frame); }), l.bytes());

    const auto read = readAll(l.bytes(), readFrame);
    EXPECT_EQ(read->ElapsedTime1stRun, 0x1111);
    EXPECT_EQ(read->ElapsedTime2ndRun, -0x2222);
    EXPECT_TRUE(read->BrokenUp);
    EXPECT_FALSE(read->ReAnalyzed);
    EXPECT_EQ(read->Cuts.ElapsedTime, 0x3333);
    ASSERT_EQ(read->Cuts.Count, 1);
    EXPECT_EQ(read->Cuts.Cut[0].Point2, packPoint(-4, 5));
    EXPECT_EQ(read->Cuts.Cut[0].Point2Index, 6);
    EXPECT_EQ(read->LastObjectCount, 4);
    ASSERT_EQ(read->ObjectCount, 1);
    EXPECT_EQ(read->Objects[0].ID, 9);
    EXPECT_TRUE(read->Objects[0].Clipped);
    expectSamePolygon(read->Objects[0].Polygon, object.Polygon);
    // Equal points alone would not tell who holds the storage, so ownership is checked separately.
    EXPECT_TRUE(read->Objects[0].Polygon.owns());
    expectSameDescriptor(read->Objects[0].FourierDescriptor, object.FourierDescriptor);
    ASSERT_EQ(read->Objects[0].InnerContourCount, 1);
    expectSamePolygon(read->Objects[0].InnerContours[0], object.InnerContours[0]);
}

TEST(BinaryBodies, LoggingGoldenBytes)
{
    quorva::logging::LoggingSnapshot state;
    state.logToConsole = false;
    state.loggers.push_back({"core", 2, {entry(7, 1, "up"), entry(8, 3, "")}});

    // A flag and the logger count come first, then for each logger its name, index and entry
    // count. An entry is the 29-byte time, the level and the text; the empty text of the second
    // one still takes four bytes for its zero length.
    Layout l;
    l.boolean(false).i32(1);
    l.str("core").i32(2).i32(2);
    l.i32(7).i32(1).i32(2).i32(3).i32(4).i32(5).i32(2026).boolean(false).i32(1).str("up");
    l.i32(8).i32(1).i32(2).i32(3).i32(4).i32(5).i32(2026).boolean(false).i32(3).str("");
    EXPECT_EQ(written([&](BinaryWriter& w) { writeLoggingState(w, state); }), l.bytes());

    const auto read = readAll(l.bytes(), readLoggingState);
    EXPECT_FALSE(read.logToConsole);
    ASSERT_EQ(read.loggers.size(), 1u);
    EXPECT_EQ(read.loggers[0].name, "core");
    EXPECT_EQ(read.loggers[0].index, 2);
    ASSERT_EQ(read.loggers[0].entries.size(), 2u);
    EXPECT_EQ(read.loggers[0].entries[0].time, entry(7, 1, "up").time);
    EXPECT_EQ(read.loggers[0].entries[1].level, 3);
    EXPECT_EQ(read.loggers[0].entries[0].text, "up");

    Layout update;
    // An update carries the logger name, the index and exactly one entry, so no entry count stands
    // in front of it.
    update.str("Database").i32(5);
    update.i32(7).i32(1).i32(2).i32(3).i32(4).i32(5).i32(2026).boolean(false).i32(2).str("w");
    EXPECT_EQ(written([&](BinaryWriter& w) { writeLogUpdate(w, "Database", 5, entry(7, 2, "w")); }),
              update.bytes());
    const auto readUpdate = readAll(update.bytes(), readLogUpdate);
    EXPECT_EQ(readUpdate.LogName, "Database");
    EXPECT_EQ(readUpdate.index, 5);
    EXPECT_EQ(readUpdate.entry.level, 2);
    EXPECT_EQ(readUpdate.entry.text, "w");
}

// The writer drops the oldest entries when a logger holds more than 512. Of 600 entries the first
// 600 - 512 = 88 are left out, so the texts run from "88" to "599" and keep their order.
TEST(BinaryBodies, LoggerWritesAtMostTheNewest512Entries)
{
    quorva::logging::LoggerSnapshot logger{"big", 0, {}};
    for (std::int32_t i = 0; i < 600; ++i) {
        logger.entries.push_back(entry(i, 1, std::to_string(i)));
    }
    const auto read =
        readAll(written([&](BinaryWriter& w) { writeLogger(w, logger); }), readLogger);
    ASSERT_EQ(read.entries.size(), 512u);
    EXPECT_EQ(read.entries.front().text, "88");
    EXPECT_EQ(read.entries.back().text, "599");
}

TEST(BinaryBodies, ExtremesRoundTrip)
{
    using L16 = std::numeric_limits<std::int16_t>;
    using L32 = std::numeric_limits<std::int32_t>;
    using L64 = std::numeric_limits<std::int64_t>;

    // One pass sets the byte fields to 0 and the other to 255, which would come back altered if
    // they were treated as signed.
    for (const std::uint8_t byte : {std::uint8_t{0}, std::uint8_t{255}}) {
        auto config = distinctCameraConfig();
        // TriggerMode and ShutterTime take opposite extremes in each pass, so exchanging them
        // cannot go unnoticed.
        config.TriggerMode = byte == 0 ? L32::min() : L32::max();
        config.ShutterTime = byte == 0 ? L32::max() : L32::min();
        config.Gain = config.ThresholdLow = config.ThresholdHigh = byte;
        config.LowerValH = config.GreaterValH = config.LowerValS = byte;
        config.GreaterValS = config.LowerValV = config.GreaterValV = byte;
        config.Invert = byte != 0;
        const auto bytes = written([&](BinaryWriter& w) { writeCameraConfig(w, config); });
        EXPECT_EQ(readAll(bytes, readCameraConfig), config);
    }

    quorva::analysis::AnalyzerConfig analyzer;
    analyzer.MinPolygonSize = L32::min();
    analyzer.MaxPolygonSize = L32::max();
    analyzer.MaxPolygonError = L16::min();
    analyzer.LensCorrectionParams.K1 = {L32::min(), L32::max(), -1, 0};
    analyzer.ClippingFrame.Top.Size = L16::max();
    analyzer.ClippingFrame.Left.Size = L16::min();
    analyzer.ROI = {L16::min(), L16::max(), -1, 0};
    const auto analyzerBytes = written([&](BinaryWriter& w) { writeAnalyzerConfig(w, analyzer); });
    const auto readAnalyzer = readAll(analyzerBytes, readAnalyzerConfig);
    EXPECT_EQ(written([&](BinaryWriter& w) { writeAnalyzerConfig(w, readAnalyzer); }),
              analyzerBytes);

    quorva::database::Transform transform;
    transform.BaseMatrix = {L32::min(), L32::max(), -1, 0, 1, L32::min()};
    transform.Rotation = L32::min();
    transform.CombinedMatrix = {L32::max(), L32::max(), L32::min(), L32::min(), 0, -1};
    transform.RotateFirst = true;
    EXPECT_EQ(
        readAll(written([&](BinaryWriter& w) { writeTransform(w, transform); }), readTransform),
        transform);

    // These are not calendar values. The body must carry them anyway and give back an equal time,
    // without rejecting or correcting them.
    const auto time = quorva::util::DateTime::fromFields(L32::min(), L32::max(), -1, 0, L32::max(),
                                                         L32::min(), L32::max(), true);
    EXPECT_EQ(readAll(written([&](BinaryWriter& w) { writeTimeStamp(w, time); }), readTimeStamp),
              time);

    // The largest template: 100 inner contours, 1024 points on every outline.
    quorva::database::Template big = distinctTemplate(100, 1024);
    // distinctTemplate gives inner contours only three points, so they are replaced here. Each
    // then takes 20 + 1024 * 4 bytes plus 13 for its flag and three numbers, 4129 in all, or
    // 412900 for the hundred.
    for (auto& contour : big.InnerContours) {
        contour = makePolygon(-7, 1024);
    }
    big.Polygon.Position = packPoint(L16::min(), L16::max());
    big.Polygon.Length = L32::min();
    big.ID = L32::max();
    big.FourierDescriptor.coefficients[0] = packComplex(L16::min(), L16::max());
    expectSameTemplate(
        readAll(written([&](BinaryWriter& w) { writeTemplate(w, big); }), readTemplate), big);

    // A full frame: 25 objects with 100 inner contours each and 25 cuts.
    auto frame = std::make_unique<quorva::analysis::Frame>();
    frame->ElapsedTime1stRun = L64::min();
    frame->ElapsedTime2ndRun = L64::max();
    frame->Cuts.Count = 25;
    frame->ObjectCount = 25;
    frame->LastObjectCount = 25;
    for (std::size_t i = 0; i < 25; ++i) {
        frame->Cuts.Cut[i] = {packPoint(L16::min(), L16::max()), L32::min(), -1, L32::max(),
                              static_cast<std::int32_t>(i)};
        auto& object = frame->Objects[i];
        // Counting up from the minimum keeps the IDs distinct without overflow.
        object.ID = L32::min() + static_cast<std::int32_t>(i);
        object.Polygon = makePolygon(static_cast<std::int32_t>(i), 40);
        object.InnerContourCount = 100;
        for (auto& contour : object.InnerContours) {
            contour = makePolygon(1, 3);
        }
    }
    const auto frameBytes = written([&](BinaryWriter& w) { writeFrame(w, *frame); });
    const auto readBack = readAll(frameBytes, readFrame);
    // Comparing bytes covers all 25 objects without a field-by-field helper. The two checks that
    // follow tie the result to the values set above.
    EXPECT_EQ(written([&](BinaryWriter& w) { writeFrame(w, *readBack); }), frameBytes);
    EXPECT_EQ(readBack->ElapsedTime1stRun, L64::min());
    EXPECT_EQ(readBack->Cuts.Cut[24].Point1Index, L32::min());

    quorva::database::Matchings matchings;
    matchings.ElapsedTime = L64::min();
    matchings.count = 25;
    // Fills every slot of the array, so the arrays can be compared whole afterwards.
    for (auto& m : matchings.Matching) {
        m = {L16::min(), L32::min(), L32::max(), -1, L16::max(), L16::min(), L16::max()};
    }
    const auto readMatchingsBack =
        readAll(written([&](BinaryWriter& w) { writeMatchings(w, matchings); }), readMatchings);
    ASSERT_EQ(readMatchingsBack.count, 25);
    EXPECT_EQ(readMatchingsBack.Matching, matchings.Matching);
    EXPECT_EQ(readMatchingsBack.ElapsedTime, L64::min());
}

TEST(BinaryBodies, WritersKeepCountsInsideTheirSlots)
{
    // A damaged record in memory is written with its counts clamped, never past its arrays.
    quorva::database::Matchings matchings;
    // The limit of 25 applies to the count itself, so the number on the wire agrees with the
    // matchings that follow and the reader accepts the body.
    matchings.count = 30;
    const auto read =
        readAll(written([&](BinaryWriter& w) { writeMatchings(w, matchings); }), readMatchings);
    EXPECT_EQ(read.count, 25);

    auto frame = std::make_unique<quorva::analysis::Frame>();
    frame->ObjectCount = 26;
    // No array in the body is sized by this count, yet it is held to the same limit of 25 as
    // ObjectCount.
    frame->LastObjectCount = 30;
    // Negative counts are raised to 0, so no cuts are written. The template's contour count of -4
    // is treated the same way below.
    frame->Cuts.Count = -2;
    const auto readFrameBack =
        readAll(written([&](BinaryWriter& w) { writeFrame(w, *frame); }), readFrame);
    EXPECT_EQ(readFrameBack->ObjectCount, 25);
    EXPECT_EQ(readFrameBack->LastObjectCount, 25);
    EXPECT_EQ(readFrameBack->Cuts.Count, 0);

    quorva::database::Template templ = distinctTemplate(0, 1);
    templ.InnerContourCount = -4;
    EXPECT_EQ(readAll(written([&](BinaryWriter& w) { writeTemplate(w, templ); }), readTemplate)
                  .InnerContourCount,
              0);
}
