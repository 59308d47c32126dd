/*
 * Checks the analyzer from a drawn scene to the published frame: outlines and holes, size, count
 * and pool limits, clipping, lens correction, object IDs, and a second pass over a frame that a
 * listener has changed. Most tests share a fixture that draws a Scene, binarizes it and feeds it
 * to one analyzer, whose listener counts events and can run a hook. The analyzer carries its
 * configuration and ID tracking from image to image, so the order of calls within a test matters.
 * Results are read through a reference to the analyzer's own frame, so values needed later are
 * copied before the next analysis.
 */
#include "vision/analysis/Analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "tests/support/Scene.h"
#include "tests/vision/analysis/AnalysisTestUtil.h"
#include "vision/Exception.h"
#include "vision/camera/CameraException.h"
#include "vision/camera/ImageSizeProvider.h"
#include "vision/image/Image.h"

namespace quorva::analysis {
namespace {

using test::Scene;
using test::Shape;
using test::Vec2;
using util::packPoint;
using util::pointX;
using util::pointY;

// Counts published frames and optionally runs a hook inside the publishing call. A hook may edit
// the frame and hand it back to the analyzer, which publishes again, so onEvent must cope with
// being entered recursively.
class FrameRecorder : public util::Listener<FrameEvent> {
public:
    void onEvent(const FrameEvent& event) override
    {
        ++events;
        // Both fields are written before the hook runs. With nested events the outer call
        // therefore does not overwrite them afterwards, and lastReAnalyzed describes the event
        // published last.
        lastReAnalyzed = event.frame->ReAnalyzed;
        // Calling an empty std::function throws std::bad_function_call, and most tests set no
        // hook.
        if (hook) {
            hook(event);
        }
    }
    int events = 0;
    bool lastReAnalyzed = false;
    std::function<void(const FrameEvent&)> hook;
};

// Reports a size independent of the image analysed, so a test can make the two disagree. A size of
// 0 x 0 plays the closed camera.
class FixedSize : public camera::ImageSizeProvider {
public:
    FixedSize(std::int16_t w, std::int16_t h) : m_w(w), m_h(h) {}
    std::int16_t imageWidth() const override { return m_w; }
    std::int16_t imageHeight() const override { return m_h; }

private:
    std::int16_t m_w;
    std::int16_t m_h;
};

class AnalyzerTest : public testing::Test {
protected:
    AnalyzerTest() : analyzer(std::make_unique<Analyzer>()) { analyzer->addListener(&recorder); }
    // Members are destroyed in reverse order, so the recorder goes before the analyzer. Removing
    // it here keeps the analyzer from holding a listener that no longer exists.
    ~AnalyzerTest() override { analyzer->removeListener(&recorder); }

    // Analyses a copy of the image (the extractor clears the region's border in it).
    const Frame& analyse(const image::Image& binarized)
    {
        // The copy lives only until this function returns. Listeners may use the image pointers of
        // the event during the call, but nothing may read them from the frame's event later.
        image::Image copy = binarized;
        camera::ImageEvent event;
        event.originalImage = &original;
        event.binarizedImage = &copy;
        event.overrideCounter = &counter;
        analyzer->onImageEvent(event);
        return analyzer->frame();
    }
    const Frame& analyse(const Scene& scene) { return analyse(scene.binarized()); }

    // Starts from the current configuration, so changes add up over a test: a field set by one
    // call keeps its value until another call sets it. Table-driven tests therefore set every
    // field they vary in each row.
    void configure(const std::function<void(AnalyzerConfig&)>& change)
    {
        AnalyzerConfig config = analyzer->getConfig();
        change(config);
        analyzer->setConfig(config);
    }

    // The absolute Q14 position of a drawn point.
    static Vec2 q14(const Scene& scene, Vec2 p) { return scene.toQ14(p); }

    image::Image original;
    std::uint8_t counter = 255;
    std::unique_ptr<Analyzer> analyzer;
    FrameRecorder recorder;
};

// The object whose outline position lies nearest the drawn point, or null.
const FrameObject* objectNear(const Frame& frame, const Scene& scene, Vec2 at, double pixels = 3)
{
    const Vec2 want = scene.toQ14(at);
    // Returns the first object in index order that is close enough, without comparing the others,
    // so shapes must be drawn further apart than the tolerance. With the default 3 pixels that is
    // 3 * 16384 / 320 = 153.6 Q14 units, as 16384 stands for 320 pixels, half the width of a 640
    // pixel image.
    for (std::int16_t i = 0; i < frame.ObjectCount; ++i) {
        const FrameObject& o = frame.Objects[static_cast<std::size_t>(i)];
        const double dx = pointX(o.Polygon.Position) - want.x;
        const double dy = pointY(o.Polygon.Position) - want.y;
        if (std::hypot(dx, dy) < pixels * 16384.0 / 320.0) {
            return &o;
        }
    }
    return nullptr;
}

TEST_F(AnalyzerTest, ObjectsWithHolesGiveOuterAndInnerContours)
{
    Scene scene;
    const Vec2 centres[] = {{120, 120}, {320, 240}, {500, 360}};
    for (const Vec2 c : centres) {
        Shape s = Shape::rectangle(120, 90);
        s.addHole(Shape::disc(15).placed(0, {-30, 0}));
        s.addHole(Shape::rectangle(30, 30).placed(0.3, {30, 10}));
        scene.add(s.placed(0.2, c));
    }
    const Frame& frame = analyse(scene);
    EXPECT_EQ(recorder.events, 1);
    ASSERT_EQ(frame.ObjectCount, 3);
    for (const Vec2 c : centres) {
        SCOPED_TRACE(c.x);
        const FrameObject* object = objectNear(frame, scene, c);
        ASSERT_NE(object, nullptr);
        EXPECT_NE(object->ID, -1);
        EXPECT_FALSE(object->Clipped);
        EXPECT_EQ(object->FourierDescriptor.PolygonLength, object->Polygon.Length);
        ASSERT_EQ(object->InnerContourCount, 2);
        // Inner positions are relative to the object's; the disc hole lies at (-30, 0) turned.
        const Vec2 hole{c.x + -30 * std::cos(0.2), c.y + -30 * std::sin(0.2)};
        const Vec2 want = scene.toQ14(hole);
        // The order of the inner contours is not assumed: either may be the disc. The tolerance of
        // 1.5 pixels is 76.8 units, while the two holes are about 61 pixels apart, so the square
        // hole cannot pass for the disc.
        bool found = false;
        for (int i = 0; i < 2; ++i) {
            const Polygon& inner = object->InnerContours[static_cast<std::size_t>(i)];
            const double x = pointX(object->Polygon.Position) + pointX(inner.Position);
            const double y = pointY(object->Polygon.Position) + pointY(inner.Position);
            found = found || std::hypot(x - want.x, y - want.y) < 1.5 * 16384 / 320;
        }
        EXPECT_TRUE(found);
    }
    EXPECT_LE(frame.PointPoolUsed, PointPoolSize);
    EXPECT_FALSE(frame.BrokenUp);
    EXPECT_FALSE(frame.ReAnalyzed);
}

TEST_F(AnalyzerTest, InnerContoursAreExtractedOnlyWhileTheComparatorWantsThem)
{
    Scene scene;
    scene.add(Shape::disc(80).addHole(Shape::disc(30)).placed(0, {320, 240}));
    EXPECT_TRUE(analyzer->innerContoursWanted());
    EXPECT_EQ(analyse(scene).Objects[0].InnerContourCount, 1);
    // Copied now, because the next analysis refills the frame. The later comparison shows that an
    // unwanted hole takes no room in the point pool, rather than merely being left out of the
    // count.
    const std::int32_t withInner = analyzer->frame().PointPoolUsed;

    database::ComparatorNotificationEvent event;
    event.advanced = false;
    analyzer->onEvent(event);
    EXPECT_FALSE(analyzer->innerContoursWanted());
    const Frame& frame = analyse(scene);
    ASSERT_EQ(frame.ObjectCount, 1);
    EXPECT_EQ(frame.Objects[0].InnerContourCount, 0);
    EXPECT_LT(frame.PointPoolUsed, withInner);

    event.advanced = true;
    analyzer->onEvent(event);
    EXPECT_EQ(analyse(scene).Objects[0].InnerContourCount, 1);
}

TEST_F(AnalyzerTest, NestedObjectsFollowAllowNestedObjects)
{
    // A ring with an island in its hole; the island has a hole of its own.
    Scene scene;
    scene.add(Shape::disc(80).addHole(Shape::disc(62)).placed(0, {320, 240}));
    scene.add(Shape::disc(45).addHole(Shape::disc(18)).placed(0, {320, 240}));

    struct Case {
        bool allowNested;
        std::int16_t objects;
        std::int32_t ringInner;
        std::int32_t islandInner;
    };
    // With nesting off the island is no object of its own and the ring reports two inner contours.
    // With nesting on the ring keeps one and the island becomes the second object with one. The
    // length check tells them apart: the ring's outline is about 2 * 3.14 * 80 = 502 pixels long,
    // the island's about 283, and the threshold is 471.
    const Case cases[] = {{false, 1, 2, -1}, {true, 2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowNested);
        configure([&](AnalyzerConfig& config) { config.AllowNestedObjects = c.allowNested; });
        const Frame& frame = analyse(scene);
        ASSERT_EQ(frame.ObjectCount, c.objects);
        // Both outlines are centred on the image centre; the ring is met first.
        EXPECT_GT(frame.Objects[0].Polygon.Length, scene.lengthToQ15(2 * 3.14 * 75));
        EXPECT_EQ(frame.Objects[0].InnerContourCount, c.ringInner);
        if (c.islandInner >= 0) {
            EXPECT_EQ(frame.Objects[1].InnerContourCount, c.islandInner);
        }
    }
}

// The bounds are taken from measured lengths, so the test does not depend on how the extractor
// rounds an outline. The filter judges outer and inner contours separately: a hole that is too
// short disappears alone, while a rejected outer outline takes the whole object with it.
TEST_F(AnalyzerTest, SizeFilterBoundsAreInclusive)
{
    Scene scene;
    scene.add(Shape::rectangle(100, 60).addHole(Shape::rectangle(40, 20)).placed(0.1, {300, 200}));
    const Frame& first = analyse(scene);
    ASSERT_EQ(first.ObjectCount, 1);
    ASSERT_EQ(first.Objects[0].InnerContourCount, 1);
    const std::int32_t outer = first.Objects[0].Polygon.Length;
    const std::int32_t inner = first.Objects[0].InnerContours[0].Length;
    // The rows rely on this order. A minimum equal to the outer length must drop the hole, and
    // inner + 1 must not yet exceed the outer length.
    ASSERT_LT(inner, outer);

    struct Case {
        const char* name;
        std::int32_t min;
        std::int32_t max;
        std::int16_t objects;
        std::int32_t inners;
    };
    const Case cases[] = {
        {"both inside", inner, outer, 1, 1},
        {"outer at the minimum", outer, outer, 1, 0},
        {"outer just below the minimum", outer + 1, 60000, 0, 0},
        {"outer just above the maximum", inner, outer - 1, 0, 0},
        {"inner just below the minimum", inner + 1, outer, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure([&](AnalyzerConfig& config) {
            config.MinPolygonSize = c.min;
            config.MaxPolygonSize = c.max;
        });
        const Frame& frame = analyse(scene);
        ASSERT_EQ(frame.ObjectCount, c.objects);
        if (c.objects > 0) {
            EXPECT_EQ(frame.Objects[0].InnerContourCount, c.inners);
        }
    }
}

TEST_F(AnalyzerTest, FrameHoldsAtMost25Objects)
{
    Scene scene;
    // Thirty discs in five rows of six, 100 pixels apart across and 90 down, so none touch and
    // five are more than the frame can hold.
    for (int i = 0; i < 30; ++i) {
        scene.add(Shape::disc(12).placed(0, {40.0 + (i % 6) * 100, 40.0 + (i / 6) * 90}));
    }
    const Frame& frame = analyse(scene);
    ASSERT_EQ(frame.ObjectCount, MaxObjects);
    // Scan order: the first five rows of discs; the last row is dropped.
    for (std::int16_t i = 0; i < frame.ObjectCount; ++i) {
        const Vec2 at =
            scene.fromQ14(pointX(frame.Objects[static_cast<std::size_t>(i)].Polygon.Position),
                          pointY(frame.Objects[static_cast<std::size_t>(i)].Polygon.Position));
        EXPECT_LT(at.y, 40.0 + 4 * 90 + 5);
    }
}

TEST_F(AnalyzerTest, ObjectHoldsAtMost100InnerContours)
{
    Scene scene;
    // 120 holes of 5 x 5 pixels behind walls of 4 pixels.
    Shape plate = Shape::rectangle(130, 110);
    // Twelve columns by ten rows at a pitch of 9 pixels, with centres from -49.5 to 49.5 across
    // and -40.5 to 40.5 down. That leaves a solid margin of 13 pixels or more around the grid, so
    // no hole opens to the background.
    for (int i = 0; i < 120; ++i) {
        plate.addHole(
            Shape::rectangle(5, 5).placed(0, {-49.5 + (i % 12) * 9, -40.5 + (i / 12) * 9}));
    }
    scene.add(plate.placed(0, {320, 240}));
    const Frame& frame = analyse(scene);
    ASSERT_EQ(frame.ObjectCount, 1);
    // Twenty holes are beyond the limit. They are dropped, but the object itself stays.
    EXPECT_EQ(frame.Objects[0].InnerContourCount, MaxInnerContours);
    EXPECT_LE(frame.PointPoolUsed, PointPoolSize);
}

TEST_F(AnalyzerTest, PointPoolLimitsTheFrameAndNeverKeepsACutOutline)
{
    // Unthinned discs take about a hundred points each: the pool runs out after ten or so.
    configure([](AnalyzerConfig& config) { config.MaxPolygonError = 0; });
    Scene scene;
    for (int i = 0; i < 25; ++i) {
        scene.add(Shape::disc(40).placed(0, {60.0 + (i % 5) * 125, 55.0 + (i / 5) * 92}));
    }
    const Frame& frame = analyse(scene);
    // The count must stay below the object limit, otherwise that limit and not the pool would have
    // ended the frame.
    EXPECT_GT(frame.ObjectCount, 3);
    EXPECT_LT(frame.ObjectCount, MaxObjects);
    EXPECT_LE(frame.PointPoolUsed, PointPoolSize);
    std::int32_t used = 0;
    for (std::int16_t i = 0; i < frame.ObjectCount; ++i) {
        const Polygon& outline = frame.Objects[static_cast<std::size_t>(i)].Polygon;
        SCOPED_TRACE(i);
        ASSERT_GE(outline.count, 3);
        EXPECT_EQ(outline.points[0], outline.points[outline.count - 1]) << "closed outline";
        // The discs have no holes, so the pool holds outer outlines only and each must begin where
        // the previous one ended. The sum of the counts then has to equal PointPoolUsed, which
        // shows that an outline given up for lack of room leaves no points behind.
        EXPECT_EQ(outline.points, frame.PointPool.data() + used) << "outlines follow each other";
        used += outline.count;
        // Every kept disc is a whole disc: its length is that of the others.
        EXPECT_NEAR(outline.Length, frame.Objects[0].Polygon.Length,
                    0.05 * frame.Objects[0].Polygon.Length);
    }
    EXPECT_EQ(used, frame.PointPoolUsed);
}

TEST_F(AnalyzerTest, ClippingFollowsEachActiveSide)
{
    // 640 x 480: the bottom edge is at y = 0.75 (12288); sides at 0.05 (819) from the edges.
    struct Case {
        const char* name;
        Vec2 at;
        bool top, right, bottom, left;
        bool clipped;
    };
    // The square reaches 15 pixels to each side of its centre. At (320, 25) its top edge is at y =
    // 10, or (10 - 240) * 51.2 = -11776, beyond the limit 819 - 12288 = -11469. At x = 615 its
    // right edge is at 630, or 15872, beyond 16384 - 819 = 15565. At (60, 60) the top and left
    // edges are at -9984 and -14080, inside both limits.
    const Case cases[] = {
        {"centre, all sides", {320, 240}, true, true, true, true, false},
        {"near the top, top active", {320, 25}, true, false, false, false, true},
        {"near the top, others active", {320, 25}, false, true, true, true, false},
        {"near the right, right active", {615, 240}, false, true, false, false, true},
        {"near the bottom, bottom active", {320, 455}, false, false, true, false, true},
        {"near the bottom, top active", {320, 455}, true, false, false, false, false},
        {"near the left, left active", {25, 240}, false, false, false, true, true},
        {"clear of the frame", {60, 60}, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure([&](AnalyzerConfig& config) {
            config.ClippingFrame.Top.Active = c.top;
            config.ClippingFrame.Right.Active = c.right;
            config.ClippingFrame.Bottom.Active = c.bottom;
            config.ClippingFrame.Left.Active = c.left;
        });
        Scene scene;
        scene.add(Shape::rectangle(30, 30).placed(0, c.at));
        const Frame& frame = analyse(scene);
        ASSERT_EQ(frame.ObjectCount, 1);
        EXPECT_EQ(frame.Objects[0].Clipped, c.clipped);
    }
}

// Calls the static check directly, since a drawn shape cannot place an edge to the exact unit. The
// limit for the top is -11469: -11470 is clipped and -11469 is not, so the comparison is strict.
TEST(AnalyzerClipping, EdgesAgainstTheSideDistances)
{
    Polygon outline;
    outline.Position = packPoint(0, 0);
    ClippingFrameConfig frame; // 819 everywhere, all active
    // Top edge just above 819 - 12288 is clipped, exactly on it is not.
    outline.Top = static_cast<std::int16_t>(819 - 12288 - 1);
    EXPECT_TRUE(Analyzer::isClipped(outline, frame, 640, 480));
    outline.Top = static_cast<std::int16_t>(819 - 12288);
    EXPECT_FALSE(Analyzer::isClipped(outline, frame, 640, 480));
    // The same outline in a square image: the bottom edge moves to 16384.
    outline.Top = 0;
    // At 640 x 480 the lower limit is 12288 - 819 = 11469, which 12000 exceeds. At 640 x 640 it is
    // 16384 - 819 = 15565, so the same edge is inside.
    outline.Bottom = 12000;
    EXPECT_TRUE(Analyzer::isClipped(outline, frame, 640, 480));
    EXPECT_FALSE(Analyzer::isClipped(outline, frame, 640, 640));
}

TEST_F(AnalyzerTest, ClippingTakesTheImageSizeFromTheProvider)
{
    Scene scene;
    // The lower edge is at y = 455, or 215 * 51.2 = 11008, just inside the limit of 11469 that
    // follows from the image's own height.
    scene.add(Shape::rectangle(30, 30).placed(0, {320, 440}));
    ASSERT_EQ(analyse(scene).ObjectCount, 1);
    EXPECT_FALSE(analyzer->frame().Objects[0].Clipped);

    // Only the reported size changes; the image is still 480 pixels high. Half of 400 pixels is
    // 10240 units, so the limit becomes 10240 - 819 = 9421 and the edge at 11008 is past it.
    FixedSize tallerCamera(640, 400); // bottom edge at 0.625: the object is past it
    analyzer->setImageSizeProvider(&tallerCamera);
    EXPECT_TRUE(analyse(scene).Objects[0].Clipped);

    FixedSize closed(0, 0);
    analyzer->setImageSizeProvider(&closed);
    try {
        analyse(scene);
        FAIL() << "no exception";
    } catch (const camera::CameraException& e) {
        EXPECT_STREQ(e.what(), "Camera not open.");
    }
    // Without a provider the size comes from the image again. The providers are locals of this
    // test and the analyzer outlives them, so it must be detached before they go.
    analyzer->setImageSizeProvider(nullptr);
    EXPECT_EQ(analyse(scene).ObjectCount, 1) << "the analyzer recovers";
}

TEST_F(AnalyzerTest, LensCorrection)
{
    Scene scene;
    scene.add(Shape::rectangle(80, 60).placed(0.3, {200, 150}));
    scene.add(Shape::rectangle(80, 60).placed(0.3, {450, 330}));

    configure([](AnalyzerConfig& config) { config.PerformLensCorrection = false; });
    // A copy, because the following analyses refill the analyzer's frame. Only positions and
    // lengths are read from it.
    auto plain = std::make_unique<Frame>(analyse(scene));
    configure([](AnalyzerConfig& config) { config.PerformLensCorrection = true; });
    const Frame& zero = analyse(scene);
    ASSERT_EQ(zero.ObjectCount, 2);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(zero.Objects[i].Polygon.Position, plain->Objects[i].Polygon.Position);
        EXPECT_EQ(zero.Objects[i].Polygon.Length, plain->Objects[i].Polygon.Length);
    }

    // A positive coefficient in the top-left quadrant pushes that object outwards only.
    configure([](AnalyzerConfig& config) { config.LensCorrectionParams.K1[1] = util::toQ30(0.2); });
    // The first object is 120 pixels left of and 90 above the centre, so r is 150 / 320 and r^2
    // about 0.22. The factor 1 + 0.2 * 0.22 is about 1.044, well over the 1 percent asked for. The
    // second object lies in the opposite quadrant and uses another coefficient.
    const Frame& corrected = analyse(scene);
    ASSERT_EQ(corrected.ObjectCount, 2);
    const auto radius = [](const Polygon& p) {
        return std::hypot(pointX(p.Position), pointY(p.Position));
    };
    EXPECT_GT(radius(corrected.Objects[0].Polygon), radius(plain->Objects[0].Polygon) * 1.01);
    EXPECT_EQ(corrected.Objects[1].Polygon.Position, plain->Objects[1].Polygon.Position);

    // r^2 up to 2: factors beyond the 16-bit range are refused and change nothing.
    for (const double k : {1.0, -2.0, 1.99}) {
        SCOPED_TRACE(k);
        AnalyzerConfig config = analyzer->getConfig();
        config.LensCorrectionParams.K1[2] = util::toQ30(k);
        // The factor is 1 + k * r^2 and must fit a signed 16-bit Q14 number, from -2 to just below
        // 2. At r^2 = 2 these coefficients give 3, -3 and 4.98, while the 0.45 tried below gives
        // 1.9.
        EXPECT_THROW(analyzer->setConfig(config), Exception);
        EXPECT_EQ(analyzer->getConfig().LensCorrectionParams.K1[2], 0);
    }
    AnalyzerConfig fine = analyzer->getConfig();
    fine.LensCorrectionParams.K1[2] = util::toQ30(0.45);
    EXPECT_NO_THROW(analyzer->setConfig(fine));

    // Points corrected by any coefficient never wrap.
    LensCorrection wild;
    wild.K1 = {2147483647, -2147483647, 2147483647, -2147483647};
    PackedPoint corner[] = {packPoint(16000, -12000), packPoint(-16000, -12000),
                            packPoint(-16000, 12000), packPoint(16000, 12000)};
    // The static call skips the check in setConfig, so it must cope with coefficients of almost 2
    // by itself. Here r^2 is about 1.49 and the factor nearly 4, which would take 16000 to about
    // 63700, beyond signed 16 bits.
    Analyzer::correctLens(wild, corner, 4);
    EXPECT_GT(pointX(corner[0]), 16000) << "pushed outwards, not wrapped";
    EXPECT_LT(pointX(corner[2]), -16000);
}

// The coefficient bound follows the image analysed: every coefficient whose factor stays in the
// 16-bit range up to that image's corner is taken, the others are refused.
TEST(AnalyzerLensBound, FollowsTheImageSize)
{
    struct Size : camera::ImageSizeProvider {
        std::int16_t width;
        std::int16_t height;
        Size(std::int16_t w, std::int16_t h) : width(w), height(h) {}
        std::int16_t imageWidth() const override { return width; }
        std::int16_t imageHeight() const override { return height; }
    };
    struct Row {
        std::int16_t width;
        std::int16_t height;
        double k;
        bool taken;
    };
    // 640 x 480: r^2 up to 1.5625, so k from -1.92 to 0.6399; a square image up to r^2 = 2.
    const Row rows[] = {{640, 480, 0.5, true},    {640, 480, 0.6399, true},
                        {640, 480, 0.641, false}, {640, 480, -1.5, true},
                        {640, 480, -1.919, true}, {640, 480, -1.921, false},
                        {480, 480, 0.4999, true}, {480, 480, 0.5, false},
                        {480, 480, -1.5, true},   {480, 480, -1.501, false}};
    // The limits are not symmetric, because -2 fits a signed 16-bit Q14 number and +2 does not. In
    // the square image k = -1.5 gives exactly -2 and is taken, while 0.5 gives exactly 2 and is
    // refused. At 640 x 480 the corner has r^2 = 1 + 0.75 * 0.75 = 1.5625, so 0.6399 gives 1.9998
    // and 0.641 gives 2.0016.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " k " +
                     std::to_string(row.k));
        Size size(row.width, row.height);
        // The size is known from construction, so the bound applies before any image has been
        // analysed.
        Analyzer analyzer(&size);
        AnalyzerConfig config = analyzer.getConfig();
        config.LensCorrectionParams.K1[3] = util::toQ30(row.k);
        if (row.taken) {
            EXPECT_NO_THROW(analyzer.setConfig(config));
            EXPECT_EQ(analyzer.getConfig().LensCorrectionParams.K1[3], util::toQ30(row.k));
        } else {
            EXPECT_THROW(analyzer.setConfig(config), Exception);
            EXPECT_EQ(analyzer.getConfig().LensCorrectionParams.K1[3], 0);
        }
    }
}

TEST_F(AnalyzerTest, ObjectIdsFollowObjectsFromImageToImage)
{
    const auto twoDiscs = [](double dx, double dy) {
        Scene scene;
        scene.add(Shape::disc(20).placed(0, {150 + dx, 200 + dy}));
        scene.add(Shape::disc(20).placed(0, {450 + dx, 200 + dy}));
        return scene;
    };
    const Frame& first = analyse(twoDiscs(0, 0));
    ASSERT_EQ(first.ObjectCount, 2);
    // IDs are kept by value because the references returned by analyse see the next image's
    // results.
    const std::int32_t left = first.Objects[0].ID;
    const std::int32_t right = first.Objects[1].ID;
    EXPECT_NE(left, right);

    // Moved by 10 px (0.03): same IDs.
    const Frame& moved = analyse(twoDiscs(10, -8));
    ASSERT_EQ(moved.ObjectCount, 2);
    EXPECT_EQ(moved.Objects[0].ID, left);
    EXPECT_EQ(moved.Objects[1].ID, right);
    EXPECT_EQ(moved.LastObjectCount, 2);

    // Moved by 40 px (0.125): new IDs.
    const Frame& jumped = analyse(twoDiscs(50, 0));
    // Matching is against the image just before, not the first one: from (160, 192) to (200, 200)
    // the left disc moves 40 pixels across, too far to keep its ID.
    ASSERT_EQ(jumped.ObjectCount, 2);
    EXPECT_NE(jumped.Objects[0].ID, left);
    EXPECT_NE(jumped.Objects[0].ID, right);
    EXPECT_NE(jumped.Objects[1].ID, jumped.Objects[0].ID);

    // Two objects close to one previous object: the first in index order takes its ID.
    Scene one;
    one.add(Shape::disc(20).placed(0, {300, 200}));
    const std::int32_t single = analyse(one).Objects[0].ID;
    Scene two;
    two.add(Shape::disc(8).placed(0, {295, 190}));
    two.add(Shape::disc(8).placed(0, {305, 215}));
    // Both small discs are near the earlier one, about 11 and 16 pixels away. An ID may be handed
    // out only once per image, so the second disc gets a new one instead of a duplicate.
    const Frame& split = analyse(two);
    ASSERT_EQ(split.ObjectCount, 2);
    EXPECT_EQ(split.Objects[0].ID, single);
    EXPECT_NE(split.Objects[1].ID, single);
    EXPECT_NE(split.Objects[1].ID, -1);
}

TEST_F(AnalyzerTest, RecomputationAfterCutsDropsShortPiecesAndAssignsIds)
{
    Scene scene;
    scene.add(Shape::rectangle(80, 60).placed(0, {150, 150}));
    scene.add(Shape::rectangle(80, 60).placed(0, {350, 150}));
    scene.add(Shape::rectangle(80, 60).placed(0, {500, 350}));

    bool breakUp = true;
    int reanalyses = 0;
    // Everything happens inside the one analyse call. The first pass publishes event 1, and the
    // hook edits the frame and hands it back. The second pass publishes event 2, and the repeated
    // hand-back publishes event 3.
    recorder.hook = [&](const FrameEvent& event) {
        Frame& frame = *event.frame;
        // The hand-backs publish to this same hook, so without the test for ReAnalyzed it would
        // cut the frame again and recurse without end.
        if (frame.ReAnalyzed || !breakUp) {
            return;
        }
        // Stand-in for the divider: mark object 0 as a piece too short to keep and object 1 as
        // a piece that stays, then hand the frame back.
        frame.BrokenUp = true;
        frame.Objects[0].Cropped = true;
        frame.Objects[0].Polygon.Length = 10;
        frame.Objects[1].Cropped = true;
        // No outline has a negative length, so finding the true length here afterwards proves that
        // the descriptor was computed anew.
        frame.Objects[1].FourierDescriptor.PolygonLength = -5;
        ++reanalyses;
        breakup::ReAnalyzeEvent back;
        back.frame = &frame;
        back.originalImage = event.originalImage;
        back.binarizedImage = event.binarizedImage;
        back.overrideCounter = event.overrideCounter;
        analyzer->onEvent(back);
        analyzer->onEvent(back); // a second hand-back only publishes
    };
    const Frame& frame = analyse(scene);
    EXPECT_EQ(reanalyses, 1);
    EXPECT_EQ(recorder.events, 3);
    EXPECT_TRUE(recorder.lastReAnalyzed);
    ASSERT_EQ(frame.ObjectCount, 2);
    // The last object moved into slot 0; the kept piece got a fresh descriptor.
    EXPECT_FALSE(frame.Objects[0].Cropped);
    EXPECT_TRUE(frame.Objects[1].Cropped);
    EXPECT_EQ(frame.Objects[1].FourierDescriptor.PolygonLength, frame.Objects[1].Polygon.Length);
    EXPECT_NE(frame.Objects[0].ID, -1);
    EXPECT_NE(frame.Objects[1].ID, -1);
    EXPECT_TRUE(frame.BrokenUp);
    EXPECT_GE(frame.ElapsedTime2ndRun, 0);

    // After a broken-up image the next image's objects keep ID -1 unless it is broken up too.
    breakUp = false;
    // The wait lasts one image: this one is not tracked, and the one after it gets IDs again.
    const Frame& next = analyse(scene);
    ASSERT_EQ(next.ObjectCount, 3);
    for (std::int16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(next.Objects[static_cast<std::size_t>(i)].ID, -1);
    }
    EXPECT_FALSE(next.BrokenUp);
    const Frame& after = analyse(scene);
    EXPECT_NE(after.Objects[0].ID, -1);
}

TEST_F(AnalyzerTest, RecomputationUsesTheConfigurationOfItsImage)
{
    Scene scene;
    for (int i = 0; i < 4; ++i) {
        scene.add(Shape::rectangle(60, 40).placed(0, {100.0 + i * 130, 200}));
    }
    bool everyPieceShort = false;
    recorder.hook = [&](const FrameEvent& event) {
        Frame& frame = *event.frame;
        if (frame.ReAnalyzed) {
            return;
        }
        // A configuration arriving between the passes must not change this image's result.
        AnalyzerConfig raised = analyzer->getConfig();
        raised.MinPolygonSize = 59000;
        // The second pass must keep using the minimum its image was analysed with. The value of
        // 59000 may count only from the next image on, so all four pieces have to survive.
        analyzer->setConfig(raised);
        frame.BrokenUp = true;
        for (std::int16_t i = 0; i < frame.ObjectCount; ++i) {
            FrameObject& object = frame.Objects[static_cast<std::size_t>(i)];
            object.Cropped = true;
            if (everyPieceShort) {
                object.Polygon.Length = 1;
            }
        }
        breakup::ReAnalyzeEvent back;
        // Only the frame is set; the second pass works from the outlines already stored in it and
        // needs no image here.
        back.frame = &frame;
        analyzer->onEvent(back);
    };
    const Frame& kept = analyse(scene);
    EXPECT_EQ(kept.ObjectCount, 4);

    // The hook left the minimum at 59000, which would now apply to the first pass of the next
    // image, so it is put back first.
    configure([](AnalyzerConfig& config) { config.MinPolygonSize = 1550; });
    // When a short piece is removed, the last object moves into its slot. With all four short,
    // that moved object must be tested as well, or some would be left. An emptied frame is still
    // published as re-analysed.
    everyPieceShort = true;
    const Frame& none = analyse(scene);
    EXPECT_EQ(none.ObjectCount, 0);
    EXPECT_TRUE(none.ReAnalyzed);
}

TEST_F(AnalyzerTest, RegionOfInterestLimitsTheObjects)
{
    Scene scene;
    scene.add(Shape::disc(30).placed(0, {100, 100}));
    scene.add(Shape::disc(30).placed(0, {400, 300}));
    struct Case {
        RegionOfInterest roi;
        std::int16_t objects;
    };
    // A region of zero size or with a negative X or Y means the whole image. Taken literally, the
    // rows with -50 and -1 would contain neither disc, yet both are found. The other two regions
    // hold one disc each.
    const Case cases[] = {
        {{0, 0, 0, 0}, 2},        {{300, 200, 200, 200}, 1}, {{-50, 200, 200, 200}, 2},
        {{300, -1, 200, 200}, 2}, {{0, 0, 250, 250}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.roi.X << "," << c.roi.Y);
        configure([&](AnalyzerConfig& config) { config.ROI = c.roi; });
        EXPECT_EQ(analyse(scene).ObjectCount, c.objects);
    }
}

TEST_F(AnalyzerTest, UnusableImagesLeaveTheFrameAsItWas)
{
    Scene scene;
    scene.add(Shape::disc(30).placed(0, {200, 200}));
    ASSERT_EQ(analyse(scene).ObjectCount, 1);
    const std::int32_t id = analyzer->frame().Objects[0].ID;

    image::Image colour(640, 480, 3, image::Image::FormatInterleaved, image::Image::ColourSpaceRgb,
                        image::Image::Init::Cleared);
    // The three-channel image is refused before anything is changed or published: the object, its
    // ID and the event count stay as they were, so the next good image still matches the one
    // before the failure.
    EXPECT_THROW(analyse(colour), Exception);
    EXPECT_EQ(analyzer->frame().ObjectCount, 1);
    EXPECT_EQ(analyzer->frame().Objects[0].ID, id);
    EXPECT_EQ(recorder.events, 1);
    EXPECT_EQ(analyse(scene).Objects[0].ID, id) << "tracking continues";
}

TEST_F(AnalyzerTest, EmptyImageGivesAnEmptyFrame)
{
    const Frame& frame = analyse(Scene().binarized());
    EXPECT_EQ(frame.ObjectCount, 0);
    EXPECT_EQ(frame.PointPoolUsed, 0);
    // An image without objects is still published, so listeners hear of every analysed image.
    EXPECT_EQ(recorder.events, 1);
}

TEST_F(AnalyzerTest, ConfigurationChangesWhileAnalysing)
{
    Scene scene;
    for (int i = 0; i < 6; ++i) {
        scene.add(Shape::disc(25).addHole(Shape::disc(8)).placed(0, {80.0 + i * 90, 240}));
    }
    const image::Image binarized = scene.binarized();
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        AnalyzerConfig config = analyzer->getConfig();
        database::ComparatorNotificationEvent event;
        for (int i = 0; !stop.load(); ++i) {
            // The minimum alternates between 1550 and 101550 while images are analysed. Each image
            // must use one consistent configuration, so it yields all six discs or none, never a
            // mixture. Switching the inner contours at the same time must not affect the object
            // count.
            config.MinPolygonSize = 1550 + (i % 2) * 100000;
            analyzer->setConfig(config);
            event.advanced = i % 3 != 0;
            analyzer->onEvent(event);
            (void)analyzer->getConfig();
        }
    });
    for (int i = 0; i < 100; ++i) {
        const Frame& frame = analyse(binarized);
        // A fatal assertion would return from the test with the thread still joinable, and
        // destroying such a std::thread ends the program. The non-fatal check lets the loop reach
        // the stop and the join.
        EXPECT_TRUE(frame.ObjectCount == 0 || frame.ObjectCount == 6);
    }
    stop.store(true);
    changer.join();
}

} // namespace
} // namespace quorva::analysis
