/*
 * Runs the polygon extractor on small drawn images and checks the contours against what was drawn.
 * A pass starts with begin, which clears the border ring of the region in the image itself. While
 * hasMore reports a contour, isInner describes it, and readPolygon, skip or nextContourPosition
 * uses it up; end closes the pass. Most tests go through traceAll, which follows this protocol and
 * collects the contours in the order they are met. Vertices come back packed in Q14 and are
 * converted to pixels through Scene. The simplification step is also tested on its own with
 * hand-made points.
 */
#include "vision/analysis/extraction/chaincode/SoftwarePolygonExtractor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "tests/support/Scene.h"
#include "tests/vision/analysis/AnalysisTestUtil.h"
#include "vision/Exception.h"
#include "vision/analysis/extraction/PolygonExtractorFactory.h"
#include "vision/image/Image.h"

namespace quorva::analysis::extraction::chaincode {
namespace {

using test::Scene;
using test::Shape;
using test::TracedContour;
using test::Vec2;
using util::packPoint;
using util::pointX;
using util::pointY;

// The tolerance for tests that do not depend on exact vertices. Tests that compare vertices
// exactly pass 0, which keeps each point that lies off the chord.
constexpr std::int16_t DefaultError = 16384;

// Runs one complete pass and returns the contours in the order they are met. The image is taken by
// non-const reference because the pass writes to it, so callers that trace a scene repeatedly
// render it anew.
std::vector<TracedContour> traceAll(image::Image& image, RegionOfInterest roi = {},
                                    std::int16_t maxError = DefaultError,
                                    std::int32_t capacity = 1024)
{
    SoftwarePolygonExtractor extractor;
    extractor.begin(image, roi, maxError);
    std::vector<TracedContour> out;
    // At least one element is allocated, so that data() points to real storage even for a capacity
    // of 0 or less.
    std::vector<PackedPoint> buffer(static_cast<std::size_t>(capacity > 0 ? capacity : 1));
    while (extractor.hasMore()) {
        TracedContour c;
        // Has to be asked before readPolygon, which uses the contour up; afterwards isInner would
        // refer to the next one. The truncation flag is the opposite case and is known only after
        // reading.
        c.inner = extractor.isInner();
        std::int32_t count = 0;
        EXPECT_TRUE(extractor.readPolygon(buffer.data(), count, capacity));
        c.truncated = extractor.isTruncated();
        // The buffer is shared by all contours, so only the first count entries belong to this
        // one.
        c.points.assign(buffer.begin(), buffer.begin() + count);
        out.push_back(std::move(c));
    }
    extractor.end();
    return out;
}

image::Image blank(std::int16_t width = 640, std::int16_t height = 480)
{
    return image::Image(width, height, 1, image::Image::FormatGrey, image::Image::ColourSpaceGrey,
                        image::Image::Init::Cleared);
}

// Expects x and y inside the image and rows that follow each other without padding.
void setPixel(image::Image& image, int x, int y)
{
    image.data()[static_cast<std::size_t>(y) * image.width() + x] = 255;
}

// Q14 of a pixel of a 640-wide image, as the extractor computes the start vertex.
std::int16_t q14(int pixel, int half)
{
    // Pass 320 as half for x and 240 for y; the divisor is 320 for both, as the axes share one
    // scale. Pixel (100, 50) gives (-220 * 16384 / 320, -190 * 16384 / 320) = (-11264, -9728). The
    // integer division truncates towards zero.
    return static_cast<std::int16_t>((pixel - half) * 16384 / 320);
}

TEST(SoftwarePolygonExtractorFactory, RegistersTheSoftwareExtractorFirst)
{
    const auto& factory = PolygonExtractorFactory::singleton();
    const auto* entry = factory.find("SoftwarePolygonExtractor");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, factory.first());
    EXPECT_EQ(entry->identifier(), 0);
    EXPECT_EQ(entry->description(), "No Description");
    auto extractor = factory.create(entry);
    // The entry alone does not show what it creates, so the type of the created object is checked
    // as well.
    EXPECT_NE(dynamic_cast<SoftwarePolygonExtractor*>(extractor.get()), nullptr);
}

TEST(SoftwarePolygonExtractor, IsolatedPixelGivesOneVertexAndIsMarkedVisited)
{
    image::Image image = blank();
    setPixel(image, 100, 50);
    const auto contours = traceAll(image);
    ASSERT_EQ(contours.size(), 1U);
    EXPECT_FALSE(contours[0].inner);
    // A lone pixel gives a single vertex and not a closed pair, so code that reads outlines must
    // cope with a count of 1.
    ASSERT_EQ(contours[0].points.size(), 1U);
    EXPECT_EQ(contours[0].points[0], packPoint(q14(100, 320), q14(50, 240)));
}

TEST(SoftwarePolygonExtractor, SquareStartsTopLeftAndRunsEast)
{
    image::Image image = blank();
    for (int y = 10; y < 13; ++y) {
        for (int x = 20; x < 23; ++x) {
            setPixel(image, x, y);
        }
    }
    const auto contours = traceAll(image, {}, 0);
    ASSERT_EQ(contours.size(), 1U);
    const auto& p = contours[0].points;
    // The checks below read p[1], and a closed outline with a direction needs at least two
    // distinct vertices plus the repeated first one.
    ASSERT_GE(p.size(), 3U);
    EXPECT_EQ(p.front(), packPoint(q14(20, 320), q14(10, 240)));
    EXPECT_EQ(p.back(), p.front()) << "outline is closed";
    EXPECT_EQ(pointY(p[1]), pointY(p[0])) << "first edge runs east";
    EXPECT_GT(pointX(p[1]), pointX(p[0]));
}

TEST(SoftwarePolygonExtractor, RingGivesOuterThenInnerContour)
{
    Scene scene;
    scene.add(Shape::disc(60).addHole(Shape::disc(30)).placed(0, {320, 240}));
    image::Image image = scene.binarized();
    const auto contours = traceAll(image);
    ASSERT_EQ(contours.size(), 2U);
    EXPECT_FALSE(contours[0].inner);
    EXPECT_TRUE(contours[1].inner);
    for (const auto& c : contours) {
        EXPECT_FALSE(c.truncated);
        EXPECT_EQ(c.points.front(), c.points.back());
    }
    // The inner contour follows the hole's edge: its vertices lie near radius 30.
    for (const Vec2 p : test::toPixels(scene, contours[1].points)) {
        EXPECT_NEAR(std::hypot(p.x - 320.0, p.y - 240.0), 30.0, 2.0);
    }
}

TEST(SoftwarePolygonExtractor, HoleUnderAOnePixelWallIsMetAsAnOuterContour)
{
    for (const int wall : {1, 2}) {
        SCOPED_TRACE(wall);
        image::Image image = blank();
        for (int y = 20; y < 40; ++y) {
            for (int x = 20; x < 50; ++x) {
                // The block covers rows 20 to 39, and the hole columns 25 to 44 down to row 29.
                // With wall 1 only row 20 is solid above the hole, with wall 2 rows 20 and 21 are.
                const bool hole = y >= 20 + wall && y < 30 && x >= 25 && x < 45;
                if (!hole) {
                    setPixel(image, x, y);
                }
            }
        }
        const auto contours = traceAll(image, {}, 0);
        ASSERT_EQ(contours.size(), 2U);
        EXPECT_FALSE(contours[0].inner);
        // With a thicker wall the hole is an inner contour; under a one-pixel wall the pixels
        // below the hole start it, as an outer contour.
        EXPECT_EQ(contours[1].inner, wall > 1);
    }
}

TEST(SoftwarePolygonExtractor, RotatedRectangleVerticesLieOnTheDrawnOutline)
{
    // Twelve steps of 15 degrees cover half a turn, after which a rectangle repeats itself. The
    // offset of 0.05 keeps the edges from being exactly parallel to the axes.
    for (int step = 0; step < 12; ++step) {
        const double angle = step * std::numbers::pi / 12 + 0.05;
        SCOPED_TRACE(angle);
        Scene scene;
        const Shape drawn = Shape::rectangle(120, 50).placed(angle, {300.3, 230.6});
        scene.add(drawn);
        image::Image image = scene.binarized();
        const auto contours = traceAll(image);
        ASSERT_EQ(contours.size(), 1U);
        const auto pixels = test::toPixels(scene, contours[0].points);
        // Four corners and the first vertex repeated at the end make five.
        ASSERT_GE(pixels.size(), 5U);
        for (const Vec2 p : pixels) {
            EXPECT_LT(test::distanceToRing(drawn.outline(), p), 2.0) << p.x << "," << p.y;
        }
        // Shoelace area against the drawn one: the trace runs through the boundary pixels'
        // centres, about half a pixel inside the edge.
        const double area = std::abs(test::signedArea(pixels));
        // For the 120 x 50 rectangle this is 6000 - 0.5 * 340 = 5830, and the 3 % tolerance comes
        // to about 175 square pixels.
        const double inset = drawn.area() - 0.5 * test::perimeter(drawn.outline());
        EXPECT_NEAR(area, inset, 0.03 * inset);
        // Every corner of the rectangle is near some vertex.
        for (const Vec2 corner : drawn.outline()) {
            // The check above only shows that the vertices lie on the outline; an outline that cut
            // off a corner could still pass it. This one looks from the corners towards the
            // vertices.
            double best = 1e9;
            for (const Vec2 p : pixels) {
                best = std::min(best, std::hypot(p.x - corner.x, p.y - corner.y));
            }
            EXPECT_LT(best, 3.0);
        }
    }
}

TEST(SoftwarePolygonExtractor, ObjectJoinedAtItsStartPixelIsOneOutline)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pixels;
    };
    // Appends the pixels of a filled block to the case; both corners are inclusive.
    const auto block = [](Case& c, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                c.pixels.emplace_back(x, y);
            }
        }
    };
    std::vector<Case> cases;
    // Inverted V: a single apex pixel (the start) joins two legs that touch it diagonally.
    Case v{"inverted V", {{50, 20}}};
    // The legs end at column 49 and begin at column 51, and (50, 21) stays empty. The apex is thus
    // the only link between them.
    block(v, 44, 21, 49, 27);
    block(v, 51, 21, 56, 27);
    cases.push_back(v);
    // A block whose start pixel also touches a second block diagonally below-left.
    Case blobs{"blocks meeting diagonally at the start", {{100, 20}}};
    // Here too column 100 holds only the start pixel, so the blocks, which reach from 93 to 99 and
    // from 101 to 106, meet nowhere else.
    block(blobs, 101, 20, 106, 25);
    block(blobs, 93, 21, 99, 26);
    cases.push_back(blobs);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image::Image image = blank();
        for (const auto& [x, y] : c.pixels) {
            setPixel(image, x, y);
        }
        const auto contours = traceAll(image, {}, 0);
        // A trace that ended on its first return to the start pixel would cover one part only, and
        // the other would turn up as a second contour.
        ASSERT_EQ(contours.size(), 1U);
        EXPECT_FALSE(contours[0].truncated);
        EXPECT_EQ(contours[0].points.front(), contours[0].points.back());
        // The one outline reaches both parts' extremes.
        const Scene scene;
        double minX = 1e9;
        double maxX = -1e9;
        double maxY = -1e9;
        for (const Vec2 p : test::toPixels(scene, contours[0].points)) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        double wantMinX = 1e9;
        double wantMaxX = -1e9;
        double wantMaxY = -1e9;
        for (const auto& [x, y] : c.pixels) {
            // The converted vertices are pixel centres, so pixel 50 is expected at 50.5.
            wantMinX = std::min(wantMinX, x + 0.5);
            wantMaxX = std::max(wantMaxX, x + 0.5);
            wantMaxY = std::max(wantMaxY, y + 0.5);
        }
        // Later vertices may lie a fraction of a pixel off: the step length is truncated.
        EXPECT_NEAR(minX, wantMinX, 0.05);
        EXPECT_NEAR(maxX, wantMaxX, 0.05);
        EXPECT_NEAR(maxY, wantMaxY, 0.05);
    }
}

TEST(SoftwarePolygonExtractor, ContourCutShortByCapacityIsReportedTruncated)
{
    Scene scene;
    scene.add(Shape::disc(80).placed(0, {320, 240}));
    image::Image image = scene.binarized();
    const auto full = traceAll(image);
    ASSERT_EQ(full.size(), 1U);
    EXPECT_FALSE(full[0].truncated);
    const auto n = static_cast<std::int32_t>(full[0].points.size());
    ASSERT_GT(n, 10);

    // The capacities are taken from the full length, so that each of them is too small; n is above
    // 10, which keeps 5 and n / 2 below it.
    for (const std::int32_t capacity : {1, 2, 5, n / 2}) {
        SCOPED_TRACE(capacity);
        image::Image again = scene.binarized();
        const auto cut = traceAll(again, {}, DefaultError, capacity);
        // A cut contour still counts as used up: the part that did not fit must not come back as
        // another contour.
        ASSERT_EQ(cut.size(), 1U);
        EXPECT_TRUE(cut[0].truncated);
        EXPECT_LE(static_cast<std::int32_t>(cut[0].points.size()), capacity);
    }
}

TEST(SoftwarePolygonExtractor, ReadPolygonRefusesWithoutCapacityOrContour)
{
    image::Image image = blank();
    setPixel(image, 10, 10);
    SoftwarePolygonExtractor extractor;
    PackedPoint points[4];
    std::int32_t count = -1;
    EXPECT_FALSE(extractor.readPolygon(points, count, 4)) << "not active";
    extractor.begin(image, {}, DefaultError);
    // A refusal for lack of capacity does not use the contour up, so the caller can try again with
    // a larger buffer, as the next lines do.
    EXPECT_FALSE(extractor.readPolygon(points, count, 0));
    EXPECT_TRUE(extractor.hasMore());
    EXPECT_TRUE(extractor.readPolygon(points, count, 4));
    EXPECT_FALSE(extractor.hasMore());
    EXPECT_FALSE(extractor.readPolygon(points, count, 4));
    EXPECT_FALSE(extractor.skip());
    // With the only contour read, the other two ways of using up a contour must refuse as well.
    EXPECT_FALSE(extractor.nextContourPosition(nullptr, nullptr));
}

TEST(SoftwarePolygonExtractor, ColourAndTinyImagesAreRejectedBeforeAnythingChanges)
{
    image::Image grey = blank();
    setPixel(grey, 10, 10);
    SoftwarePolygonExtractor extractor;
    extractor.begin(grey, {}, DefaultError);
    // Puts a pass in progress with one contour waiting, so that the checks below can show that a
    // rejected begin leaves it alone.
    ASSERT_TRUE(extractor.hasMore());

    image::Image colour(640, 480, 3, image::Image::FormatInterleaved, image::Image::ColourSpaceRgb,
                        image::Image::Init::Cleared);
    try {
        extractor.begin(colour, {}, DefaultError);
        FAIL() << "colour image accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot compress color images.");
    }
    EXPECT_TRUE(extractor.hasMore()) << "the running pass is untouched";

    // Two pixels in either direction are too few, since clearing the border ring would leave no
    // interior. The trace prints both sizes in one number: 2 x 100 appears as 2100.
    for (const auto& [w, h] : {std::pair{2, 100}, std::pair{100, 2}, std::pair{0, 0}}) {
        SCOPED_TRACE(w * 1000 + h);
        image::Image tiny(static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), 1,
                          image::Image::FormatGrey, image::Image::ColourSpaceGrey,
                          image::Image::Init::Cleared);
        EXPECT_THROW(extractor.begin(tiny, {}, DefaultError), Exception);
        EXPECT_TRUE(extractor.hasMore());
    }
    image::Image empty;
    EXPECT_THROW(extractor.begin(empty, {}, DefaultError), Exception);
}

TEST(SoftwarePolygonExtractor, RegionOfInterestIsNormalisedAndItsBorderCleared)
{
    struct Case {
        RegionOfInterest roi;
        RegionOfInterest expected;
    };
    // A region with a negative origin, a size of 0 or less, or fewer than two pixels left inside
    // the image is replaced by the whole image. Otherwise it is clipped: from x = 638 two columns
    // remain and the region stands, from 639 only one remains and it does not. At (600, 400) a 100
    // x 100 region shrinks to 40 x 80.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 640, 480}},
        {{10, 20, 100, 50}, {10, 20, 100, 50}},
        {{10, 20, 0, 50}, {0, 0, 640, 480}},
        {{10, 20, 100, -5}, {0, 0, 640, 480}},
        {{-10, 20, 100, 50}, {0, 0, 640, 480}},
        {{10, -1, 100, 50}, {0, 0, 640, 480}},
        {{-32768, -32768, 32767, 32767}, {0, 0, 640, 480}},
        {{639, 20, 100, 50}, {0, 0, 640, 480}},
        {{638, 20, 100, 50}, {638, 20, 2, 50}},
        {{20, 479, 100, 50}, {0, 0, 640, 480}},
        {{600, 400, 100, 100}, {600, 400, 40, 80}},
        {{0, 0, 32767, 32767}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.roi.X << "," << c.roi.Y << " " << c.roi.Width << "x" << c.roi.Height);
        image::Image image = blank();
        // With each pixel set, the zeros found later can only come from begin.
        image.fill(255);
        SoftwarePolygonExtractor extractor;
        extractor.begin(image, c.roi, DefaultError);
        const RegionOfInterest r = extractor.region();
        EXPECT_EQ(r.X, c.expected.X);
        EXPECT_EQ(r.Y, c.expected.Y);
        EXPECT_EQ(r.Width, c.expected.Width);
        EXPECT_EQ(r.Height, c.expected.Height);
        // The region's ring is cleared in the image, the rest untouched.
        const auto at = [&](int x, int y) {
            return image.data()[static_cast<std::size_t>(y) * 640 + x];
        };
        EXPECT_EQ(at(r.X, r.Y), 0);
        EXPECT_EQ(at(r.X + r.Width - 1, r.Y + r.Height - 1), 0);
        // A region two pixels wide consists of nothing but its ring, so after the clearing there
        // is no contour left in it.
        if (r.Width > 2 && r.Height > 2) {
            EXPECT_EQ(at(r.X + 1, r.Y + 1), 255);
            ASSERT_TRUE(extractor.hasMore());
            EXPECT_FALSE(extractor.isInner());
            PackedPoint position = 0;
            std::int32_t length = 0;
            ASSERT_TRUE(extractor.nextContourPosition(&position, &length));
            // The region's interior is one block; its outline's centre is the region's (the
            // measuring sums truncate towards the image's top left, up to 2 px at its edges).
            const Scene scene;
            const Vec2 centre = scene.fromQ14(pointX(position), pointY(position));
            EXPECT_NEAR(centre.x, r.X + r.Width / 2.0, 2.5);
            EXPECT_NEAR(centre.y, r.Y + r.Height / 2.0, 2.5);
        } else {
            EXPECT_FALSE(extractor.hasMore());
        }
        if (r.X > 0) {
            // The pixel just left of the region must keep its value, which shows that the clearing
            // does not spill over.
            EXPECT_EQ(at(r.X - 1, r.Y + 1), 255);
        }
        extractor.end();
        EXPECT_FALSE(extractor.hasMore());
    }
}

TEST(SoftwarePolygonExtractor, OutlinesDoNotDependOnTheRegionAroundThem)
{
    // Regions of every alignment against the 32-bit words of the bit image give the same
    // absolute outline as the whole image.
    Scene scene;
    scene.add(Shape::disc(30).addHole(Shape::rectangle(20, 12)).placed(0.2, {100.3, 150.6}));
    image::Image whole = scene.binarized();
    const auto reference = traceAll(whole, {}, 0);
    ASSERT_EQ(reference.size(), 2U);
    for (const std::int16_t x : {0, 1, 7, 31, 33, 50, 67}) {
        for (const std::int16_t width : {97, 130, 161, 203}) {
            // The disc reaches from about x = 70 to 130. The region must start a few pixels before
            // it, because its own border column is cleared, and must end well after it. So x = 67
            // is just accepted, while x = 7 with width 130 ends at 137 and is skipped.
            if (x + 3 > 100 - 30 || x + width < 140) {
                continue; // keep the disc inside the region
            }
            SCOPED_TRACE(testing::Message() << x << " " << width);
            image::Image image = scene.binarized();
            const auto contours = traceAll(image, {x, 100, width, 110}, 0);
            ASSERT_EQ(contours.size(), 2U);
            // The vertices are compared exactly and in order, so the starting point and the choice
            // of vertices must not depend on the region either.
            EXPECT_EQ(contours[0].points, reference[0].points);
            EXPECT_EQ(contours[1].points, reference[1].points);
        }
    }
}

TEST(SoftwarePolygonExtractor, MeasuredCentreAndLengthMatchTheDrawnDisc)
{
    const Vec2 centres[] = {{250.25, 190.75}, {320, 240}, {80.5, 60.5}, {560.2, 420.7}};
    for (const Vec2 centre : centres) {
        SCOPED_TRACE(testing::Message() << centre.x << "," << centre.y);
        Scene scene;
        const double radius = 40;
        scene.add(Shape::disc(radius).placed(0, centre));
        image::Image image = scene.binarized();
        SoftwarePolygonExtractor extractor;
        extractor.begin(image, {}, DefaultError);
        PackedPoint position = 0;
        std::int32_t length = 0;
        ASSERT_TRUE(extractor.nextContourPosition(&position, &length));
        // Measuring the contour uses it up just as reading it does.
        EXPECT_FALSE(extractor.hasMore());

        // The measuring sums truncate at every step: the centre comes out up to about 0.8 px
        // towards the top left plus 0.7 % of its distance from the image centre.
        const Vec2 measured = scene.fromQ14(pointX(position), pointY(position));
        // For the disc centred at x = 80.5 this allows 1.2 + 0.007 * 239.5, about 2.9 pixels.
        const double slackX = 1.2 + 0.007 * std::abs(centre.x - 320);
        const double slackY = 1.2 + 0.007 * std::abs(centre.y - 240);
        EXPECT_NEAR(measured.x, centre.x, slackX);
        EXPECT_NEAR(measured.y, centre.y, slackY);
        // The chain-code length of a digital circle through its boundary pixels' centres
        // (radius about r - 0.5) overestimates the perimeter by a few percent.
        const double perimeter = scene.lengthToQ15(2 * std::numbers::pi * (radius - 0.5));
        EXPECT_GT(length, perimeter);
        EXPECT_LT(length, 1.1 * perimeter);
    }
}

TEST(SoftwarePolygonExtractor, SkipMarksTheContourVisited)
{
    Scene scene;
    scene.add(Shape::rectangle(40, 40).placed(0, {100, 100}));
    scene.add(Shape::rectangle(40, 40).placed(0, {300, 100}));
    image::Image image = scene.binarized();
    SoftwarePolygonExtractor extractor;
    extractor.begin(image, {}, DefaultError);
    // The first rectangle is passed over without being read, so the next contour must be the
    // second one, whose left column is pixel 280 with its centre at 280.5.
    ASSERT_TRUE(extractor.skip());
    PackedPoint points[64];
    std::int32_t count = 0;
    ASSERT_TRUE(extractor.readPolygon(points, count, 64));
    EXPECT_FALSE(extractor.hasMore());
    const Vec2 first = scene.fromQ14(pointX(points[0]), pointY(points[0]));
    EXPECT_NEAR(first.x, 280.5, 1.0) << "the second rectangle";
}

// 8-connected components of the set pixels, counted with a flood fill.
int countComponents(const image::Image& image)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<int> stack;
    int components = 0;
    for (int start = 0; start < w * h; ++start) {
        if (image.data()[start] == 0 || seen[static_cast<std::size_t>(start)] != 0) {
            continue;
        }
        ++components;
        stack.push_back(start);
        // Pixels are marked when they are pushed, not when they are popped, so each enters the
        // stack at most once.
        seen[static_cast<std::size_t>(start)] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = p % w + dx;
                    const int y = p / w + dy;
                    const int q = y * w + x;
                    // The test on x stops a step from wrapping into the neighbouring row: in a
                    // 97-wide image the right neighbour of index 96 would be index 97, which is
                    // the first pixel of row 1. The bounds come first, so neither array is read
                    // outside its range.
                    if (x >= 0 && x < w && y >= 0 && y < h && image.data()[q] != 0 &&
                        seen[static_cast<std::size_t>(q)] == 0) {
                        seen[static_cast<std::size_t>(q)] = 1;
                        stack.push_back(q);
                    }
                }
            }
        }
    }
    return components;
}

// Sets every background pixel that is not 4-connected to the image border.
void fillHoles(image::Image& image)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<std::uint8_t> outside(static_cast<std::size_t>(w) * h, 0);
    std::vector<int> stack;
    // The search starts from each background pixel on the border, so background areas that are
    // separated from one another are still reached if they touch the border.
    for (int i = 0; i < w * h; ++i) {
        const int x = i % w;
        const int y = i / w;
        if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && image.data()[i] == 0) {
            outside[static_cast<std::size_t>(i)] = 1;
            stack.push_back(i);
        }
    }
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int x = p % w;
        const int y = p / w;
        // Only the four direct neighbours are followed. Set pixels count as connected across
        // corners, so background must not slip through a diagonal joint, or the hole behind it
        // would stay open.
        const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : next) {
            const int q = n[1] * w + n[0];
            if (n[0] >= 0 && n[0] < w && n[1] >= 0 && n[1] < h && image.data()[q] == 0 &&
                outside[static_cast<std::size_t>(q)] == 0) {
                outside[static_cast<std::size_t>(q)] = 1;
                stack.push_back(q);
            }
        }
    }
    // Whatever was not reached is either a set pixel or part of a hole; both end up at 255.
    for (int i = 0; i < w * h; ++i) {
        if (outside[static_cast<std::size_t>(i)] == 0) {
            image.data()[i] = 255;
        }
    }
}

// Without holes every 8-connected component gives exactly one outer contour, however its parts
// meet: a trace that stopped early would leave parts to be found again as further outlines.
TEST(SoftwarePolygonExtractor, RandomImagesGiveOneClosedOutlinePerComponent)
{
    std::uint32_t state = 2024;
    // A linear congruential generator with a fixed start value, so each run draws the same images.
    // The state wraps modulo 2^32, and the shift drops the low bits, which repeat with short
    // periods. It carries on between rounds, so they draw from different parts of the sequence.
    const auto next = [&state] {
        state = state * 1664525U + 1013904223U;
        return state >> 8;
    };
    for (const int density : {10, 35, 50, 65}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(testing::Message() << "density " << density << " round " << round);
            // A width of 97 is three 32-bit words and one pixel, so rows do not end on a word
            // boundary.
            image::Image image = blank(97, 61);
            for (std::int32_t i = 0; i < image.pixelCount(); ++i) {
                image.data()[i] = static_cast<int>(next() % 100) < density ? 255 : 0;
            }
            // Clear the border ring as the extractor does, then close every hole.
            for (int x = 0; x < 97; ++x) {
                // This has to happen before the holes are filled: the empty ring gives the search
                // its starting points, and components are then counted on the same pixels the
                // extractor sees.
                image.data()[x] = 0;
                image.data()[60 * 97 + x] = 0;
            }
            for (int y = 0; y < 61; ++y) {
                image.data()[y * 97] = 0;
                image.data()[y * 97 + 96] = 0;
            }
            fillHoles(image);
            // Counted by a flood fill that shares no code with the extractor, so the two results
            // check each other.
            const int components = countComponents(image);
            SoftwarePolygonExtractor extractor;
            extractor.begin(image, {}, 0);
            int outer = 0;
            std::vector<PackedPoint> buffer(20000);
            while (extractor.hasMore()) {
                const bool inner = extractor.isInner();
                std::int32_t count = 0;
                ASSERT_TRUE(extractor.readPolygon(buffer.data(), count, 20000));
                ASSERT_FALSE(extractor.isTruncated());
                ASSERT_GE(count, 1);
                // Holds for a single-pixel component too, where both indices are 0.
                EXPECT_EQ(buffer[0], buffer[static_cast<std::size_t>(count - 1)]);
                outer += inner ? 0 : 1;
                EXPECT_FALSE(inner);
            }
            EXPECT_EQ(outer, components);
        }
    }
}

TEST(SoftwarePolygonExtractorSimplify, KeepsPointsOffTheChordAndDropsCollinearOnes)
{
    // A zigzag with tiny deviations: with error 0 every point off the chord stays.
    std::vector<PackedPoint> zigzag;
    // The points run (0, 0), (100, 3), (200, 0) and so on to (800, 0), so the inner ones lie at
    // most a few units off their neighbours' chord.
    for (int i = 0; i < 9; ++i) {
        zigzag.push_back(packPoint(static_cast<std::int16_t>(i * 100),
                                   static_cast<std::int16_t>(i % 2 == 0 ? 0 : 3)));
    }
    // The simplification works in place and returns the number of points kept, which it moves to
    // the front. The copy preserves the input for the comparison and the second run.
    auto copy = zigzag;
    EXPECT_EQ(SoftwarePolygonExtractor::simplify(copy.data(), 0,
                                                 static_cast<std::int32_t>(copy.size()), 0),
              9);
    EXPECT_EQ(copy, zigzag);

    // With a generous error the zigzag collapses to its end points.
    copy = zigzag;
    EXPECT_EQ(SoftwarePolygonExtractor::simplify(copy.data(), 0,
                                                 static_cast<std::int32_t>(copy.size()), 16384),
              2);
    EXPECT_EQ(copy[0], zigzag.front());
    EXPECT_EQ(copy[1], zigzag.back());

    // A point equal to both neighbours' chord end (zero chord) is dropped even at error 0.
    std::vector<PackedPoint> spike = {packPoint(0, 0), packPoint(500, 500), packPoint(0, 0)};
    // The chord from (0, 0) to (0, 0) has no length and so no direction to measure a distance
    // from. The point at (500, 500) goes although it lies far away.
    EXPECT_EQ(SoftwarePolygonExtractor::simplify(spike.data(), 0, 3, 0), 2);

    // Collinear points on a straight line vanish at error 0.
    std::vector<PackedPoint> line;
    for (int i = 0; i < 7; ++i) {
        line.push_back(
            packPoint(static_cast<std::int16_t>(i * 10), static_cast<std::int16_t>(i * 20)));
    }
    EXPECT_EQ(SoftwarePolygonExtractor::simplify(line.data(), 0, 7, 0), 2);
    // The last point has moved up to index 1, directly behind the first.
    EXPECT_EQ(line[1], packPoint(60, 120));

    // A chord across the whole coordinate range (squared length 2^31) and a point 100 units off
    // it in y, about 70.7 units (a squared distance of 5000) from the chord.
    for (const auto& [maxError, count] : {std::pair{16384, 2}, std::pair{8192, 3}}) {
        SCOPED_TRACE(maxError);
        std::vector<PackedPoint> wide = {packPoint(16384, 16384), packPoint(0, 100),
                                         packPoint(-16384, -16384)};
        EXPECT_EQ(SoftwarePolygonExtractor::simplify(wide.data(), 0, 3,
                                                     static_cast<std::int16_t>(maxError)),
                  count);
    }
}

} // namespace
} // namespace quorva::analysis::extraction::chaincode
