// The analyzer's and the pipeline's results on the benchmark scenes, pinned by digests recorded
// from a known-good build. The analysis is exact fixed-point work, so any change of an outline
// vertex, a descriptor coefficient or a matching shows up here; speed-ups must keep them all.

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/database/TemplateLearning.h"
#include "tests/support/BenchScenes.h"
#include "vision/analysis/Analyzer.h"
#include "vision/analysis/Frame.h"
#include "vision/breakup/FrameProcessedEvent.h"
#include "vision/breakup/PolygonDivider.h"
#include "vision/camera/CameraConfig.h"
#include "vision/camera/ImageEvent.h"
#include "vision/camera/unreal/StillImgCam.h"
#include "vision/database/Database.h"
#include "vision/logging/Logging.h"

namespace {

using namespace quorva;

// FNV-1a over 64-bit values, so that the digest does not depend on struct padding.
class Digest {
public:
    // Folds in all eight bytes of the value, lowest first, and returns the digest itself so that
    // calls can be chained. Zero bytes count as well: the XOR leaves the hash as it is, but the
    // multiplication still changes it, so add(0) is not the same as adding nothing.
    Digest& add(std::int64_t value)
    {
        // Narrower signed arguments are sign-extended on the way in, so -1 becomes eight bytes of
        // 0xff. The unsigned copy makes the right shift below bring in zeros.
        auto bits = static_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) {
            // The XOR has to come before the multiplication, as FNV-1a prescribes. The product is
            // meant to wrap modulo 2^64, which unsigned arithmetic guarantees.
            m_hash = (m_hash ^ (bits & 0xffU)) * 0x100000001b3ULL;
            bits >>= 8;
        }
        return *this;
    }
    std::uint64_t value() const { return m_hash; }

private:
    // An empty digest returns this start value, which is why table rows without objects show
    // 0xcbf29ce484222325 for outlines and descriptors.
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

// The point count goes in ahead of the points, so lists of different lengths cannot run into each
// other, and only the first count entries of points are read. The order of the fields is part of
// the recorded digests: swapping two of them changes every digest of a non-empty frame.
void addPolygon(Digest& digest, const analysis::Polygon& polygon)
{
    digest.add(polygon.Position).add(polygon.Length).add(polygon.Left).add(polygon.Top);
    digest.add(polygon.Right).add(polygon.Bottom).add(polygon.count);
    for (std::int32_t i = 0; i < polygon.count; ++i) {
        digest.add(polygon.points[i]);
    }
}

// Takes each packed coefficient as one value, followed by the rotation and the polygon length. It
// is used for frame objects and for both descriptors of a template.
void addDescriptor(Digest& digest, const analysis::FourierDescriptor& descriptor)
{
    for (const analysis::PackedComplex c : descriptor.coefficients) {
        digest.add(c);
    }
    digest.add(descriptor.Rotation).add(descriptor.PolygonLength);
}

// What a frame's results come to: counts, and digests of the outlines (with IDs, flags and
// inner contours), of the descriptors and of the matchings.
struct Results {
    std::int32_t objects = 0;
    std::int32_t points = 0;
    std::int32_t matched = 0;
    std::uint64_t outlines = 0;
    std::uint64_t descriptors = 0;
    // Stays 0 when no matchings are passed to resultsOf. An empty list of matchings would give a
    // different value, since its count is still hashed.
    std::uint64_t matchings = 0;

    bool operator==(const Results&) const = default;
};

// Walks the frame's objects once and feeds two digests side by side, so a failure tells whether
// the outlines or the descriptors moved. The matchings may be null, in which case matched and the
// matchings digest keep their zeros.
Results resultsOf(const analysis::Frame& frame, const database::Matchings* matchings)
{
    Results results;
    results.objects = frame.ObjectCount;
    results.points = frame.PointPoolUsed;
    Digest outlines;
    Digest descriptors;
    for (std::int16_t i = 0; i < frame.ObjectCount; ++i) {
        const analysis::FrameObject& object = frame.Objects[static_cast<std::size_t>(i)];
        outlines.add(object.ID).add(object.Cropped).add(object.Clipped);
        addPolygon(outlines, object.Polygon);
        // With the count hashed before the contours, an inner contour that moved from one object
        // to the next would change the digest even if the sequence of points stayed the same.
        outlines.add(object.InnerContourCount);
        for (std::int32_t k = 0; k < object.InnerContourCount; ++k) {
            addPolygon(outlines, object.InnerContours[static_cast<std::size_t>(k)]);
        }
        addDescriptor(descriptors, object.FourierDescriptor);
    }
    results.outlines = outlines.value();
    results.descriptors = descriptors.value();
    if (matchings != nullptr) {
        Digest digest;
        digest.add(matchings->count);
        for (std::int16_t i = 0; i < matchings->count; ++i) {
            const database::Matching& m = matchings->Matching[static_cast<std::size_t>(i)];
            // The comparison adds 1 or 0: a negative TemplateID counts as unmatched. Such an entry
            // still goes into the digest with all its fields.
            results.matched += m.TemplateID >= 0;
            digest.add(m.TemplateID).add(m.PositionX).add(m.PositionY).add(m.Rotation);
            digest.add(m.Confidence).add(m.Error).add(m.PossibleCuts);
        }
        results.matchings = digest.value();
    }
    return results;
}

// Writes the results in the form of the initializers in the tables below, digests in hexadecimal.
// The longest possible text is 108 characters (three numbers of up to 11, three digests of 21, and
// 12 for braces and separators), so the buffer of 160 holds it with its terminator.
std::string describe(const Results& r)
{
    char text[160];
    std::snprintf(text, sizeof text,
                  "{%d, %d, %d, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL}",
                  r.objects, r.points, r.matched, r.outlines, r.descriptors, r.matchings);
    return text;
}

// Uses non-fatal checks throughout, so one run reports each field that differs, and the loops in
// the tests go on to their next row.
void expectResults(const Results& actual, const Results& expected)
{
    EXPECT_EQ(actual.objects, expected.objects);
    EXPECT_EQ(actual.points, expected.points);
    EXPECT_EQ(actual.matched, expected.matched);
    EXPECT_EQ(actual.outlines, expected.outlines) << "outline, ID, flag or inner contour differs";
    EXPECT_EQ(actual.descriptors, expected.descriptors) << "descriptor differs";
    EXPECT_EQ(actual.matchings, expected.matchings) << "matching differs";
    // The checks above print the digests in decimal, while the tables hold hexadecimal, so this
    // adds one more failure with the whole row in the tables' notation.
    if (!(actual == expected)) {
        ADD_FAILURE() << "actual " << describe(actual);
    }
}

// The pipeline as the camera server wires it, fed from grey images as the benchmark feeds it.
class Pipeline : public util::Listener<breakup::FrameProcessedEvent> {
public:
    // Connects the chain analyzer, database, divider and finally this object, which records what
    // comes out at the end. The analyzer also listens to the database and to the divider, so their
    // events reach the object that produced the frame.
    explicit Pipeline(bool divide)
    {
        analyzer.addListener(&database);
        database.addListener(&divider);
        database.addListener(&analyzer);
        divider.addListener(&analyzer);
        divider.addListener(this);
        breakup::BreakupConfig config;
        config.Enabled = divide;
        divider.setConfig(config);
    }
    // Undoes the registrations in reverse order while the members still exist. They are destroyed
    // only after this body, the divider before the database and the database before the analyzer.
    ~Pipeline() override
    {
        divider.removeListener(this);
        divider.removeListener(&analyzer);
        database.removeListener(&analyzer);
        database.removeListener(&divider);
        analyzer.removeListener(&database);
    }
    // The registrations hold the addresses of this object's own members. A copy would have members
    // that are connected to nothing, and its destructor would remove registrations never made.
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Reduces the frame and the matchings to digests during the callback, so that nothing the
    // event points to is needed afterwards. The counter lets a test tell a new result from an old
    // one.
    void onEvent(const breakup::FrameProcessedEvent& event) override
    {
        last = resultsOf(*event.frame, event.matchings);
        ++published;
    }

    // Binarizes the grey image into the member and hands both images to the analyzer. The event
    // points to the caller's image and to a local counter, so these are valid only for the
    // duration of the call.
    void process(const image::Image& grey)
    {
        camera::unreal::StillImgCam::binarize(grey, binarized, camera::CameraConfig());
        const std::uint8_t counter = 255;
        camera::ImageEvent event;
        event.originalImage = &grey;
        event.binarizedImage = &binarized;
        event.overrideCounter = &counter;
        analyzer.onImageEvent(event);
    }

    analysis::Analyzer analyzer;
    database::Database database;
    breakup::PolygonDivider divider;
    image::Image binarized;
    Results last;
    int published = 0;
};

// Runs both learning scenes through one pipeline with the divider off and turns each object found
// into a template. The ID is the number of templates so far, so IDs run on from 0 across the two
// scenes: if the first gave 25 objects, the second would start at 25.
std::vector<database::Template> learnBenchTemplates()
{
    std::vector<database::Template> templates;
    Pipeline learner(false);
    for (int half = 0; half < 2; ++half) {
        learner.process(test::benchLearnScene(half).grey());
        const analysis::Frame& frame = learner.analyzer.frame();
        for (std::int16_t i = 0; i < frame.ObjectCount; ++i) {
            database::Template t;
            database::learnTemplate(t, static_cast<std::int32_t>(templates.size()),
                                    frame.Objects[static_cast<std::size_t>(i)]);
            templates.push_back(std::move(t));
        }
    }
    // The minimum keeps resize from padding a short list with default templates. A list that comes
    // out too short therefore stays short, and LearnedTemplatesAreUnchanged fails on its size.
    templates.resize(std::min<std::size_t>(templates.size(), test::BenchTemplateCount));
    return templates;
}

class RecognitionResultsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { logging::Logging::singleton().setLogToConsole(false); }
};

TEST_F(RecognitionResultsTest, AnalyzerFramesAreUnchanged)
{
    struct Row {
        const char* name;
        Results expected;
    };
    // The rows must stand in the order of analyzerBenchImages. The matchings digest is 0 in each,
    // as the analyzer runs without a database here. The checkerboard yields no object and yet has
    // 1020 points in use in the pool.
    const Row rows[] = {
        {"empty", {0, 0, 0, 0xcbf29ce484222325ULL, 0xcbf29ce484222325ULL, 0x0000000000000000ULL}},
        {"objects",
         {25, 479, 0, 0x839551c92c3c6289ULL, 0xe8b7286a9fad392eULL, 0x0000000000000000ULL}},
        {"noisy",
         {25, 503, 0, 0xf1a449c98b7da01aULL, 0x9c6015936d48e1c4ULL, 0x0000000000000000ULL}},
        {"checkerboard",
         {0, 1020, 0, 0xcbf29ce484222325ULL, 0xcbf29ce484222325ULL, 0x0000000000000000ULL}},
    };
    const std::vector<test::BenchImage> images = test::analyzerBenchImages();
    // Fatal, because the loop indexes the rows with the images' index; the name check inside it
    // then catches a changed order.
    ASSERT_EQ(images.size(), std::size(rows));
    // One analyzer serves all the images, so the object IDs in the digests depend on the images
    // before. Reordering or leaving out an image can change the rows after it.
    analysis::Analyzer analyzer;
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_EQ(images[i].name, rows[i].name);
        image::Image binarized = images[i].binarized;
        const std::uint8_t counter = 255;
        camera::ImageEvent event;
        event.binarizedImage = &binarized;
        event.overrideCounter = &counter;
        // Twice: the second analysis tracks the first one's objects and must give the same
        // outlines and descriptors with the IDs carried over.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            analyzer.onImageEvent(event);
            // The first pass is not compared. The recorded values belong to the second, and the
            // IDs are part of the outline digest.
            if (pass == 1) {
                expectResults(resultsOf(analyzer.frame(), nullptr), rows[i].expected);
            }
        }
    }
}

TEST_F(RecognitionResultsTest, LearnedTemplatesAreUnchanged)
{
    const std::vector<database::Template> templates = learnBenchTemplates();
    ASSERT_EQ(templates.size(), static_cast<std::size_t>(test::BenchTemplateCount));
    Digest outlines;
    Digest descriptors;
    for (const database::Template& t : templates) {
        outlines.add(t.ID).add(t.Rotation).add(t.InnerContourCount);
        addPolygon(outlines, t.Polygon);
        // The raw InnerContourCount is hashed above, but the loop goes by usedInnerContours(), and
        // the per-contour length, distance and angle are read under the same bound.
        for (std::int32_t k = 0; k < t.usedInnerContours(); ++k) {
            addPolygon(outlines, t.InnerContours[static_cast<std::size_t>(k)]);
            outlines.add(t.Length[static_cast<std::size_t>(k)]);
            outlines.add(t.Distance[static_cast<std::size_t>(k)]);
            outlines.add(t.Angle[static_cast<std::size_t>(k)]);
        }
        outlines.add(t.FirstInnerContourAngle);
        addDescriptor(descriptors, t.FourierDescriptor);
        addDescriptor(descriptors, t.FourierDescriptorRotated);
    }
    // On failure the message shows the digest in hexadecimal, the notation of the literal, because
    // the check itself prints decimal numbers.
    EXPECT_EQ(outlines.value(), 0x11a4ff69d6a147afULL) << std::hex << outlines.value();
    EXPECT_EQ(descriptors.value(), 0x95158fa917fdb57cULL) << std::hex << descriptors.value();
}

// Every benchmark frame in order through one pipeline, so that object IDs follow from frame to
// frame, with the divider off and on.
TEST_F(RecognitionResultsTest, PipelineFramesAreUnchanged)
{
    struct Row {
        bool divide;
        int image;
        Results expected;
    };
    // The rows with the divider on repeat those with it off, image by image: on these scenes the
    // divider leaves each pinned value alone. Each frame has 25 objects, of which 21 to 25 are
    // matched.
    const Row rows[] = {
        {false,
         0,
         {25, 312, 25, 0xbdb59577017c5fb7ULL, 0xbfa507858ddb487eULL, 0xa6160b4d0fbd9d6aULL}},
        {false,
         1,
         {25, 318, 23, 0xa26d13321ac75d77ULL, 0xb2cbd4d57888c01aULL, 0xdcc7495a376a9d01ULL}},
        {false,
         2,
         {25, 313, 21, 0x0c238728148d3a7bULL, 0xa65397cf5cfcae9fULL, 0x8bfbbd2afc215f4dULL}},
        {false,
         3,
         {25, 311, 24, 0x2b4ee05451c11141ULL, 0x40da93f019c8b4b1ULL, 0x20ef080f9e9d4ea6ULL}},
        {false,
         4,
         {25, 319, 24, 0xbc7da1027e1cc76cULL, 0xcf22ccb183702ed3ULL, 0x02a7731797a61c00ULL}},
        {false,
         5,
         {25, 331, 23, 0xc0df6f4a1b628c1aULL, 0xe57a2359a39dc0dbULL, 0x0156934f6f8f19a6ULL}},
        {false,
         6,
         {25, 303, 23, 0xd9b10b9448565796ULL, 0x28f9b42159a902deULL, 0x569b19ac9d3a0369ULL}},
        {false,
         7,
         {25, 317, 23, 0xeff8bc43d3039175ULL, 0x78fa896e9c53bfe9ULL, 0x02a09dc7adbfc8feULL}},
        {true,
         0,
         {25, 312, 25, 0xbdb59577017c5fb7ULL, 0xbfa507858ddb487eULL, 0xa6160b4d0fbd9d6aULL}},
        {true,
         1,
         {25, 318, 23, 0xa26d13321ac75d77ULL, 0xb2cbd4d57888c01aULL, 0xdcc7495a376a9d01ULL}},
        {true,
         2,
         {25, 313, 21, 0x0c238728148d3a7bULL, 0xa65397cf5cfcae9fULL, 0x8bfbbd2afc215f4dULL}},
        {true,
         3,
         {25, 311, 24, 0x2b4ee05451c11141ULL, 0x40da93f019c8b4b1ULL, 0x20ef080f9e9d4ea6ULL}},
        {true,
         4,
         {25, 319, 24, 0xbc7da1027e1cc76cULL, 0xcf22ccb183702ed3ULL, 0x02a7731797a61c00ULL}},
        {true,
         5,
         {25, 331, 23, 0xc0df6f4a1b628c1aULL, 0xe57a2359a39dc0dbULL, 0x0156934f6f8f19a6ULL}},
        {true,
         6,
         {25, 303, 23, 0xd9b10b9448565796ULL, 0x28f9b42159a902deULL, 0x569b19ac9d3a0369ULL}},
        {true,
         7,
         {25, 317, 23, 0xeff8bc43d3039175ULL, 0x78fa896e9c53bfe9ULL, 0x02a09dc7adbfc8feULL}},
    };
    const std::vector<database::Template> templates = learnBenchTemplates();
    std::vector<image::Image> greys;
    for (int i = 0; i < test::BenchFrameCount; ++i) {
        greys.push_back(test::benchFrameScene(i).grey());
    }
    std::unique_ptr<Pipeline> pipeline;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.divide ? "divider on" : "divider off") + ", image " +
                     std::to_string(row.image));
        // Image 0 starts a new pipeline, which resets the tracking and takes over the row's
        // divider setting. The setting is read nowhere else, so the rows must be grouped by it,
        // and each group must begin with image 0.
        if (pipeline == nullptr || row.image == 0) {
            pipeline = std::make_unique<Pipeline>(row.divide);
            pipeline->database.setTemplates(templates);
        }
        const int published = pipeline->published;
        pipeline->process(greys[static_cast<std::size_t>(row.image)]);
        // Processing is synchronous, so exactly one result must have arrived by now. Without this
        // check a frame that published nothing would be compared through the previous row's
        // results.
        ASSERT_EQ(pipeline->published, published + 1);
        expectResults(pipeline->last, row.expected);
    }
}

// Small positive coefficients give the correction factor 1.0 exactly inside the image, so the
// frame equals the one without correction (the analysis skips the correction where the Q28
// coefficients are 0); the smallest negative coefficient already moves the points.
TEST_F(RecognitionResultsTest, LensCorrectionOnlyChangesTheFrameWhenItMovesPoints)
{
    struct Row {
        std::int32_t coefficient;
        bool changes;
    };
    // Coefficients 0 to 4 leave the frame alone, while -1 already alters it. The last row,
    // 16777216, shows that a positive coefficient has an effect too once it is large enough.
    const Row rows[] = {{0, false}, {1, false}, {3, false},     {4, false},
                        {-1, true}, {-4, true}, {1 << 24, true}};
    const test::BenchImage parts = test::analyzerBenchImages()[1];
    // Builds a new analyzer for each call, because IDs tracked from an earlier run would enter the
    // outline digest and look like an effect of the correction. The same coefficient goes into all
    // four elements of K1.
    const auto analyse = [&](bool correct, std::int32_t coefficient) {
        analysis::Analyzer analyzer;
        analysis::AnalyzerConfig config;
        config.PerformLensCorrection = correct;
        config.LensCorrectionParams.K1 = {coefficient, coefficient, coefficient, coefficient};
        analyzer.setConfig(config);
        image::Image binarized = parts.binarized;
        const std::uint8_t counter = 255;
        camera::ImageEvent event;
        event.binarizedImage = &binarized;
        event.overrideCounter = &counter;
        analyzer.onImageEvent(event);
        return resultsOf(analyzer.frame(), nullptr);
    };
    const Results uncorrected = analyse(false, 0);
    // Makes sure there are points to move: on a frame without objects the digests would agree for
    // each coefficient and the comparison would prove little.
    ASSERT_EQ(uncorrected.objects, 25);
    for (const Row& row : rows) {
        SCOPED_TRACE("coefficient " + std::to_string(row.coefficient));
        EXPECT_EQ(analyse(true, row.coefficient) != uncorrected, row.changes);
    }
}

} // namespace
