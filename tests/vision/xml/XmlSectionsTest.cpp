/*
 * Checks that camera, analyzer, divider, transform and database sections survive a trip through
 * XML, that their elements appear in a fixed order, and that damaged text is refused with an exact
 * message. Builder functions fill structures with hand-picked values, many of them negative or at
 * a 16-bit limit. document turns a structure into file text through an XmlWriter, and readSection
 * walks the same nesting with an XmlReader to rebuild it. The tests compare the rebuilt fields,
 * search the text itself, or list its tags with childNames. The failure cases edit valid text
 * before reading it and capture the exception text with messageOf.
 */
#include "vision/io/serialization/ConfigurationXml.h"
#include "vision/io/serialization/DatabaseXml.h"
#include "vision/io/serialization/GeometryXml.h"

#include "vision/camera/CameraFactory.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/util/FixedPoint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace quorva::io::serialization;
using quorva::database::ComparatorFactory;
using quorva::database::comparators::AdvancedComparator;
using quorva::database::comparators::StereoComparator;
using quorva::util::packPoint;

namespace {

// A document "Data" > "Quorva" > <section> written by `write`, as the configuration file holds it.
std::string document(const char* section, const std::function<void(XmlWriter&)>& write)
{
    XmlWriter writer;
    writer.beginElement("Quorva");
    writer.beginElement(section);
    // The callback has to close whatever it opens: endElement takes no name, so an element left
    // open here would be closed in place of the section and shift the nesting of the rest.
    write(writer);
    writer.endElement();
    writer.endElement();
    return writer.fileText();
}

// Mirror of document: it enters the same two elements, lets `read` consume the section's content
// and leaves them again. The return type follows from the callback, so one helper serves each
// config type as well as DatabaseContents.
template <typename Read> auto readSection(const std::string& text, const char* section, Read read)
{
    XmlReader reader;
    reader.parse(text);
    reader.beginElement("Quorva");
    reader.beginElement(section);
    // The result is held in a local so that both end calls still run before returning. They belong
    // to the check, since a reader that leaves children unconsumed is refused at an end element,
    // as the "14 frequencies" row of RefusedSections shows.
    auto result = read(reader);
    reader.endElement();
    reader.endElement();
    return result;
}

// Turns a thrown SerializationException into its text so that a test can compare it with
// EXPECT_EQ. Other exception types pass through and fail the test by themselves.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SerializationException& e) {
        // The conversion to std::string copies the text while the exception still exists; a
        // returned pointer would dangle once the handler ends.
        return e.what();
    }
    // This marker matches none of the expected messages, so a read that wrongly succeeds shows up
    // as a mismatch.
    return "<no exception>";
}

// Names of the child elements of the first element called `parent`, in document order.
std::vector<std::string> childNames(const std::string& text, const std::string& parent)
{
    std::vector<std::string> names;
    // The closing bracket is part of the search, so asking for "InnerContour" skips
    // <InnerContours> and <InnerContourCount>. The parent must be present and written without
    // attributes. It must also not contain an element of its own name, because the first matching
    // end tag is taken as its end.
    const std::size_t open = text.find("<" + parent + ">");
    const std::size_t close = text.find("</" + parent + ">");
    // Depth counts the open elements below the parent. In <K1><Q1>0</Q1><Q2>0</Q2></K1>, Q1 is
    // seen at depth 0 and recorded, raises the depth to 1, and its end tag brings it back to 0, so
    // Q2 is recorded too. Tags met at depth 1 or more are grandchildren and are passed over.
    int depth = 0;
    // The scan stops at the parent's end tag. When no further '<' exists, find returns npos, which
    // is not below close, so the loop ends there as well.
    for (std::size_t i = text.find('<', open + 1); i < close; i = text.find('<', i + 1)) {
        if (text[i + 1] == '/') {
            --depth;
            continue;
        }
        const std::size_t end = text.find_first_of(" />", i + 1);
        if (depth == 0) {
            names.push_back(text.substr(i + 1, end - i - 1));
        }
        // A self-closing tag such as <Points/> has no end tag to lower the depth again. Counting
        // it would leave the depth too high and hide the siblings after it.
        if (text.compare(text.find('>', i) - 1, 1, "/") != 0) {
            ++depth;
        }
    }
    return names;
}

// Derives each field from the seed so that polygons with different seeds differ throughout, and
// one stored in the wrong slot is noticed. polygon(1, 6) gives Length 4001, Left -301, Top -201,
// Right 251 and Bottom 151. The seed and count must stay small, since the results are narrowed to
// 16 bits without a check.
quorva::analysis::Polygon polygon(std::int16_t seed, std::int32_t count)
{
    quorva::analysis::Polygon p;
    p.Position = packPoint(static_cast<std::int16_t>(-100 * seed), static_cast<std::int16_t>(seed));
    p.Length = 4000 + seed;
    p.Left = static_cast<std::int16_t>(-300 - seed);
    p.Top = static_cast<std::int16_t>(-200 - seed);
    p.Right = static_cast<std::int16_t>(250 + seed);
    p.Bottom = static_cast<std::int16_t>(150 + seed);
    // The point storage has to exist before the loop writes into it by index.
    p.allocate(count);
    for (std::int32_t i = 0; i < count; ++i) {
        // Both coordinates change with the index, so a lost or reordered point is visible. For
        // seed 1 and index 5 the pair is (-186, -8137).
        p.points[i] = packPoint(static_cast<std::int16_t>(-i * 37 - seed),
                                static_cast<std::int16_t>(i * 11 - 8192));
    }
    return p;
}

// Fills the coefficients with a different pair at each index. Seed 3 starts at (30, -3), continues
// with (29, 97), and gives Rotation -3000 and PolygonLength 2997. A negative seed flips these
// signs, so -4 gives 4000 and -3996.
quorva::analysis::FourierDescriptor descriptor(std::int32_t seed)
{
    quorva::analysis::FourierDescriptor d;
    for (std::size_t i = 0; i < d.coefficients.size(); ++i) {
        const auto k = static_cast<std::int16_t>(i);
        d.coefficients[i] = quorva::util::packComplex(static_cast<std::int16_t>(seed * 10 - k),
                                                      static_cast<std::int16_t>(k * 100 - seed));
    }
    d.Rotation = -seed * 1000;
    d.PolygonLength = seed * 999;
    return d;
}

// Builds a template whose inner contours depend on the index, so neighbours can be told apart.
// innerCount must fit the inner contour arrays, which are indexed here without being resized.
quorva::database::Template makeTemplate(std::int32_t id, std::int32_t innerCount)
{
    quorva::database::Template t;
    t.ID = id;
    t.GripPoint = packPoint(-1234, 4321);
    t.GripHeight = -32768 * 3;
    t.GripRotation = -51472;
    t.Rotation = 102944;
    t.Height = -5;
    t.Polygon = polygon(1, 6);
    // The flag stays false even when inner contours are present. Tests that expect those contours
    // in the text or after a read therefore also prove that they are stored regardless of it.
    t.ConsiderInnerContours = false;
    t.InnerContourCount = innerCount;
    for (std::int32_t i = 0; i < innerCount; ++i) {
        const auto s = static_cast<std::size_t>(i);
        t.InnerContours[s] = polygon(static_cast<std::int16_t>(i + 2), 3);
        // The first contour is inactive and the second active, so with two or more contours both
        // states pass through the file.
        t.IsActive[s] = i % 2 == 1;
        t.Length[s] = 700 + i;
        // For the first two contours this is -4194304 and -8388608, written as -0.015625 and
        // -0.031250, so the decimal text loses nothing and exact comparison is fair.
        t.Distance[s] = -(1 << 22) * (i + 1); // Q28 multiples of 1/64, exact in six decimals
        t.Angle[s] = -1716 * (i + 1);
    }
    t.FirstInnerContourAngle = -777;
    t.FourierDescriptor = descriptor(3);
    t.FourierDescriptorRotated = descriptor(-4);
    return t;
}

void expectSamePolygon(const quorva::analysis::Polygon& a, const quorva::analysis::Polygon& b)
{
    EXPECT_EQ(a.Position, b.Position);
    EXPECT_EQ(a.Length, b.Length);
    EXPECT_EQ(a.Left, b.Left);
    EXPECT_EQ(a.Top, b.Top);
    EXPECT_EQ(a.Right, b.Right);
    EXPECT_EQ(a.Bottom, b.Bottom);
    // A fatal assertion returns from this helper alone, not from the calling test. That is enough
    // to keep the loop from indexing past the shorter polygon.
    ASSERT_EQ(a.count, b.count);
    for (std::int32_t i = 0; i < a.count; ++i) {
        EXPECT_EQ(a.points[i], b.points[i]);
    }
}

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
    // Stops before the per-contour loop if the counts differ, because a.InnerContourCount bounds
    // the indexing of both templates.
    ASSERT_EQ(a.InnerContourCount, b.InnerContourCount);
    for (std::size_t i = 0; i < static_cast<std::size_t>(a.InnerContourCount); ++i) {
        expectSamePolygon(a.InnerContours[i], b.InnerContours[i]);
        EXPECT_EQ(a.IsActive[i], b.IsActive[i]);
        EXPECT_EQ(a.Length[i], b.Length[i]);
        EXPECT_EQ(a.Distance[i], b.Distance[i]);
        EXPECT_EQ(a.Angle[i], b.Angle[i]);
    }
    EXPECT_EQ(a.FirstInnerContourAngle, b.FirstInnerContourAngle);
    EXPECT_EQ(a.FourierDescriptor.coefficients, b.FourierDescriptor.coefficients);
    EXPECT_EQ(a.FourierDescriptor.Rotation, b.FourierDescriptor.Rotation);
    EXPECT_EQ(a.FourierDescriptorRotated.coefficients, b.FourierDescriptorRotated.coefficients);
    EXPECT_EQ(a.FourierDescriptorRotated.PolygonLength, b.FourierDescriptorRotated.PolygonLength);
}

quorva::database::Transform negativeTransform()
{
    quorva::database::Transform t;
    // The six entries of each matrix are distinct and mix signs, so a swapped pair or a lost minus
    // sign changes the result.
    t.BaseMatrix = {-32768, 16384, -8192, 32767, -3276800, 1638400};
    t.ScaleX = -1;
    t.ScaleY = 40000;
    t.OffsetX = -4096000;
    t.OffsetY = -17;
    t.Rotation = -102944;
    t.FlipAxes = true;
    t.RotateFirst = true;
    t.CombinedMatrix = {1, -2, 3, -4, -5000000, 6000000};
    return t;
}

// Builds a complete record for the advanced comparator. Templates get the IDs 10, 11, 12 and so
// on, with inner contour counts cycling through 0, 1 and 2, so three templates are enough to cover
// an empty, a single and a repeated contour list.
DatabaseContents advancedContents(std::int32_t templates)
{
    DatabaseContents contents;
    contents.config.implementation =
        ComparatorFactory::singleton().find(ComparatorFactory::AdvancedName);
    contents.config.transform = negativeTransform();
    auto advanced = std::make_unique<AdvancedComparator>();
    // 0.02 times 2^30 is 21474836.48. The fraction is dropped, yet the six-decimal text 0.020000
    // leads back to the same integer.
    advanced->MaxError = 21474836; // 0.02 Q30
    advanced->CompareLengths = false;
    advanced->CompareAngles = true;
    advanced->CompareDistances = true;
    advanced->CorrectRotation = true;
    advanced->LengthsMaxDiff = 1638;
    advanced->AnglesMaxDiff = 3432;
    advanced->DistMaxDiff = 1 << 24;
    // The typed pointer is moved into the record last, since the fields above belong to
    // AdvancedComparator and cannot be set through the base type.
    contents.comparator = std::move(advanced);
    for (std::int32_t i = 0; i < templates; ++i) {
        contents.templates.push_back(makeTemplate(i + 10, i % 3));
    }
    return contents;
}

} // namespace

TEST(XmlSections, DefaultAnalyzerConfigTexts)
{
    // The empty braces pass a default-constructed config, so the texts below pin the defaults
    // together with the six-decimal format.
    const std::string text = document("Analyzer", [](XmlWriter& w) { writeAnalyzerConfig(w, {}); });
    EXPECT_NE(text.find("<MinPolygonSize>0.047302</MinPolygonSize>"), std::string::npos);
    EXPECT_NE(text.find("<MaxPolygonError>0.500000</MaxPolygonError>"), std::string::npos);
    EXPECT_NE(text.find("<PolygonExtractor>SoftwarePolygonExtractor</PolygonExtractor>"),
              std::string::npos);
    EXPECT_EQ(
        childNames(text, "Analyzer"),
        (std::vector<std::string>{"PolygonExtractor", "MinPolygonSize", "MaxPolygonSize",
                                  "MaxPolygonError", "AllowNestedObjects", "PerformLensCorrection",
                                  "LensCorrectionParams", "ClippingFrame", "ROI"}));
    EXPECT_EQ(childNames(text, "K1"), (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4"}));
    EXPECT_EQ(childNames(text, "ClippingFrame"),
              (std::vector<std::string>{"Top", "Right", "Bottom", "Left"}));
}

TEST(XmlSections, ConfigurationSectionsRoundTrip)
{
    // Implementation is left at its default, which the text check below expects to be the still
    // image camera. The six H, S and V limits run from 1 to 6, so exchanging two of them breaks
    // the comparison.
    quorva::camera::CameraConfig camera;
    camera.TriggerMode = -1;
    camera.ShutterTime = 123456;
    camera.Gain = 255;
    camera.ThresholdLow = 0;
    camera.ThresholdHigh = 17;
    camera.LowerValH = 1;
    camera.GreaterValH = 2;
    camera.LowerValS = 3;
    camera.GreaterValS = 4;
    camera.LowerValV = 5;
    camera.GreaterValV = 6;
    camera.Invert = true;
    const std::string cameraText =
        document("Camera", [&](XmlWriter& w) { writeCameraConfig(w, camera); });
    EXPECT_NE(cameraText.find("<Implementation>Still Image Camera (640x480)</Implementation>"),
              std::string::npos);
    EXPECT_EQ(readSection(cameraText, "Camera", [](XmlReader& r) { return readCameraConfig(r); }),
              camera);

    quorva::analysis::AnalyzerConfig analyzer;
    analyzer.MinPolygonSize = -1550;
    analyzer.MaxPolygonSize = 123456;
    analyzer.MaxPolygonError = -16384;
    analyzer.AllowNestedObjects = true;
    analyzer.PerformLensCorrection = false;
    analyzer.LensCorrectionParams.K1 = {-10737418, 10737418, -1073741824, 536870912};
    // Sizes include both 16-bit limits, and the Active flags alternate around the frame, so mixing
    // up adjacent sides is noticed.
    analyzer.ClippingFrame.Top = {-819, false};
    analyzer.ClippingFrame.Right = {1, true};
    analyzer.ClippingFrame.Bottom = {32767, false};
    analyzer.ClippingFrame.Left = {-32768, true};
    analyzer.ROI = {-5, 32767, 640, -32768};
    const auto readAnalyzer =
        readSection(document("Analyzer", [&](XmlWriter& w) { writeAnalyzerConfig(w, analyzer); }),
                    "Analyzer", [](XmlReader& r) { return readAnalyzerConfig(r); });
    EXPECT_EQ(readAnalyzer.implementation, analyzer.implementation);
    EXPECT_EQ(readAnalyzer.MinPolygonSize, -1550);
    EXPECT_EQ(readAnalyzer.MaxPolygonSize, 123456);
    EXPECT_EQ(readAnalyzer.MaxPolygonError, -16384);
    EXPECT_TRUE(readAnalyzer.AllowNestedObjects);
    EXPECT_FALSE(readAnalyzer.PerformLensCorrection);
    EXPECT_EQ(readAnalyzer.LensCorrectionParams.K1, analyzer.LensCorrectionParams.K1);
    EXPECT_EQ(readAnalyzer.ClippingFrame.Top.Size, -819);
    EXPECT_FALSE(readAnalyzer.ClippingFrame.Top.Active);
    EXPECT_EQ(readAnalyzer.ClippingFrame.Bottom.Size, 32767);
    EXPECT_EQ(readAnalyzer.ClippingFrame.Left.Size, -32768);
    EXPECT_TRUE(readAnalyzer.ClippingFrame.Left.Active);
    EXPECT_EQ(readAnalyzer.ROI.X, -5);
    EXPECT_EQ(readAnalyzer.ROI.Height, -32768);

    const quorva::breakup::BreakupConfig divider{true, 1 << 26}; // 0.0625, exact in six decimals
    EXPECT_EQ(readSection(
                  document("PolygonDivider", [&](XmlWriter& w) { writeBreakupConfig(w, divider); }),
                  "PolygonDivider", [](XmlReader& r) { return readBreakupConfig(r); }),
              divider);

    const auto transform = negativeTransform();
    EXPECT_EQ(
        readSection(document("Transform", [&](XmlWriter& w) { writeTransform(w, transform); }),
                    "Transform", [](XmlReader& r) { return readTransform(r); }),
        transform);
}

TEST(XmlSections, DatabaseSectionRoundTripsWithInnerContours)
{
    // Four templates carry 0, 1, 2 and 0 inner contours, so an empty list is also read directly
    // after a filled one.
    const DatabaseContents contents = advancedContents(4);
    const std::string text =
        document("Database", [&](XmlWriter& w) { writeDatabaseSection(w, contents); });
    const DatabaseContents read =
        readSection(text, "Database", [](XmlReader& r) { return readDatabaseSection(r); });
    EXPECT_EQ(read.config.implementation, contents.config.implementation);
    EXPECT_EQ(read.config.transform, contents.config.transform);
    // The cast shows that the reader created the right comparator class from the name in the file.
    // It must be asserted before the pointer is dereferenced.
    const auto* advanced = dynamic_cast<const AdvancedComparator*>(read.comparator.get());
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(*advanced, dynamic_cast<const AdvancedComparator&>(*contents.comparator));
    ASSERT_EQ(read.templates.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectSameTemplate(read.templates[i], contents.templates[i]);
    }
}

TEST(XmlSections, TemplateElementOrder)
{
    // Two inner contours are used so that the repeating group shows up twice in the expected list.
    const std::string text =
        document("Template", [](XmlWriter& w) { writeTemplate(w, makeTemplate(1, 2)); });
    EXPECT_EQ(childNames(text, "Template"),
              (std::vector<std::string>{"ID", "GripPoint", "GripHeight", "GripRotation", "Rotation",
                                        "Height", "Polygon", "InnerContours", "FourierDescriptor",
                                        "FourierDescriptorRotated"}));
    // IsActive, Length, Distance and Angle follow each InnerContour as siblings rather than
    // sitting inside it, so their position alone ties them to their contour.
    EXPECT_EQ(childNames(text, "InnerContours"),
              (std::vector<std::string>{"ConsiderInnerContours", "InnerContourCount",
                                        "InnerContour", "IsActive", "Length", "Distance", "Angle",
                                        "InnerContour", "IsActive", "Length", "Distance", "Angle",
                                        "FirstInnerContourAngle"}));
    EXPECT_EQ(childNames(text, "InnerContour"), std::vector<std::string>{"Polygon"});
    // The first <Polygon> in the text is the template's own outline, because it is written ahead
    // of InnerContours.
    EXPECT_EQ(childNames(text, "Polygon"),
              (std::vector<std::string>{"Position", "Length", "Left", "Top", "Right", "Bottom",
                                        "Points"}));
    EXPECT_EQ(childNames(text, "FourierDescriptor"),
              (std::vector<std::string>{"Frequencies", "Rotation", "PolygonLength"}));
}

TEST(XmlSections, StereoComparatorHoldsOnlyMaxError)
{
    DatabaseContents contents;
    contents.config.implementation =
        ComparatorFactory::singleton().find(ComparatorFactory::StereoName);
    contents.comparator = std::make_unique<StereoComparator>();
    const std::string text =
        document("Database", [&](XmlWriter& w) { writeDatabaseSection(w, contents); });
    EXPECT_EQ(childNames(text, "Comparator"), std::vector<std::string>{"MaxError"});
    EXPECT_NE(text.find("<MaxError>0.010000</MaxError>"), std::string::npos);
    const auto read =
        readSection(text, "Database", [](XmlReader& r) { return readDatabaseSection(r); });
    EXPECT_NE(dynamic_cast<const StereoComparator*>(read.comparator.get()), nullptr);

    // Renaming the comparator makes the reader expect the advanced fields, while the element still
    // holds just MaxError. MaxError is read, then the search for CompareLengths fails, which
    // proves that the name and not the content selects the layout.
    std::string switched = text;
    const std::string from = "<ComparatorName>Outer contours</ComparatorName>";
    switched.replace(switched.find(from), from.size(),
                     "<ComparatorName>Outer and inner contours</ComparatorName>");
    EXPECT_EQ(messageOf([&] {
                  readSection(switched, "Database",
                              [](XmlReader& r) { return readDatabaseSection(r); });
              }),
              "Element <CompareLengths> not found inside <Comparator>.");
}

// The Comparator element is chosen by the entry name, as the reader chooses it, so a record whose
// comparator object is missing or of another type still writes a section that reads back.
TEST(XmlSections, ComparatorElementFollowsTheEntryName)
{
    struct Row {
        const char* name;
        const char* entry;
        // A factory is stored instead of the object because the initializer list copies its rows,
        // and a unique_ptr cannot be copied.
        std::function<std::unique_ptr<quorva::database::Comparator>()> object;
        std::vector<std::string> children;
    };
    const std::vector<std::string> advancedChildren = {
        "MaxError",        "CompareLengths", "CompareAngles", "CompareDistances",
        "CorrectRotation", "LengthsMaxDiff", "AnglesMaxDiff", "DistMaxDiff"};
    const std::vector<Row> rows = {
        {"stereo entry, advanced object",
         ComparatorFactory::StereoName,
         [] { return std::make_unique<AdvancedComparator>(); },
         {"MaxError"}},
        {"advanced entry, no object", ComparatorFactory::AdvancedName, [] { return nullptr; },
         advancedChildren},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DatabaseContents contents;
        contents.config.implementation = ComparatorFactory::singleton().find(row.entry);
        contents.comparator = row.object();
        const std::string text =
            document("Database", [&](XmlWriter& w) { writeDatabaseSection(w, contents); });
        EXPECT_EQ(childNames(text, "Comparator"), row.children);
        const auto read =
            readSection(text, "Database", [](XmlReader& r) { return readDatabaseSection(r); });
        // Even the row that wrote no object must read back with one, since the reader creates it
        // from the entry name.
        ASSERT_NE(read.comparator, nullptr);
        EXPECT_EQ(read.config.implementation, contents.config.implementation);
    }
}

TEST(XmlSections, RefusedSections)
{
    // One template with no inner contours is enough, and it fixes the texts <TemplateCount>1 and
    // <InnerContourCount>0 that the rows search for.
    const std::string database =
        document("Database", [&](XmlWriter& w) { writeDatabaseSection(w, advancedContents(1)); });
    const std::string camera = document(
        "Camera", [](XmlWriter& w) { writeCameraConfig(w, quorva::camera::CameraConfig()); });
    struct Row {
        const char* name;
        // Points at one of the two valid texts above. The address also tells the loop which reader
        // to run.
        const std::string* base;
        std::string from;
        std::string to;
        const char* message;
    };
    // Each row makes one edit and expects one message. Counts out of range are refused straight
    // away, and text that is no number is reported as -1. A count that is in range but wrong fails
    // later: 2 templates runs out of <Template> elements, and 14 frequencies leaves the fifteenth
    // <e> unread.
    const std::vector<Row> rows = {
        {"33 templates", &database, "<TemplateCount>1</TemplateCount>",
         "<TemplateCount>33</TemplateCount>", "Invalid template count: 33."},
        {"negative template count", &database, "<TemplateCount>1</TemplateCount>",
         "<TemplateCount>-1</TemplateCount>", "Invalid template count: -1."},
        {"template count no number", &database, "<TemplateCount>1</TemplateCount>",
         "<TemplateCount>one</TemplateCount>", "Invalid template count: -1."},
        {"missing template", &database, "<TemplateCount>1</TemplateCount>",
         "<TemplateCount>2</TemplateCount>", "Element <Template> not found inside <Database>."},
        {"101 inner contours", &database, "<InnerContourCount>0</InnerContourCount>",
         "<InnerContourCount>101</InnerContourCount>", "Invalid inner contour count: 101."},
        {"14 frequencies", &database, "<Frequencies>\n                        <Size>15</Size>",
         "<Frequencies>\n                        <Size>14</Size>",
         "Tried to read end element before finishing reading element: <e>."},
        {"16 frequencies", &database, "<Frequencies>\n                        <Size>15</Size>",
         "<Frequencies>\n                        <Size>16</Size>",
         "Invalid size of <Frequencies>: 16."},
        {"1025 points", &database, "<Points>\n                        <Size>6</Size>",
         "<Points>\n                        <Size>1025</Size>", "Invalid size of <Points>: 1025."},
        {"unknown comparator", &database, "Outer and inner contours", "Inner contours",
         "Unknown comparator: \"Inner contours\"."},
        {"unknown camera", &camera, "Still Image Camera (640x480)", "Smart Camera",
         "Unknown camera: \"Smart Camera\"."},
        {"fields swapped", &camera, "<TriggerMode>0</TriggerMode>", "<Trigger>0</Trigger>",
         "Invalid element. Expected: <TriggerMode> Found: <Trigger>."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = *row.base;
        const std::size_t at = text.find(row.from);
        // Guards against a row whose search text no longer occurs; replace would throw
        // std::out_of_range for npos, which says less about the cause.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, row.from.size(), row.to);
        const bool isDatabase = row.base == &database;
        EXPECT_EQ(messageOf([&] {
                      if (isDatabase) {
                          readSection(text, "Database",
                                      [](XmlReader& r) { return readDatabaseSection(r); });
                      } else {
                          readSection(text, "Camera",
                                      [](XmlReader& r) { return readCameraConfig(r); });
                      }
                  }),
                  row.message);
    }
}

// Feeds each loaded record into the next save, so a rounding error too small to matter once would
// add up over the cycles.
TEST(XmlSections, NegativeValuesStayPutOverRepeatedSaveAndLoad)
{
    DatabaseContents contents = advancedContents(3);
    std::string previous;
    for (int cycle = 0; cycle < 6; ++cycle) {
        SCOPED_TRACE(cycle);
        const std::string text =
            document("Database", [&](XmlWriter& w) { writeDatabaseSection(w, contents); });
        // The first pass has nothing to compare with; the five after it must reproduce the text
        // character for character.
        if (cycle > 0) {
            EXPECT_EQ(text, previous);
        }
        previous = text;
        contents =
            readSection(text, "Database", [](XmlReader& r) { return readDatabaseSection(r); });
        // Compared with freshly built values rather than the previous cycle's, so slow drift
        // cannot pass as a series of small matches.
        EXPECT_EQ(contents.config.transform, negativeTransform());
        ASSERT_EQ(contents.templates.size(), 3u);
        // Index 2 was built with ID 12 and two inner contours, the richest of the three templates.
        expectSameTemplate(contents.templates[2], makeTemplate(12, 2));
    }
}
