/*
 * Checks the geometry and the memory ownership of Polygon, and how FrameObject and Frame copy the
 * polygons they hold. Points start out absolute in Q14; update() measures them, rewrites them
 * relative to Position and sets the box in the same relative coordinates, and rotate() and
 * contains() are then tested on that relative form. A Polygon either borrows a caller's buffer,
 * which it changes in place, or owns one. The copy tests compare pointers to tell these two cases
 * apart.
 */
#include "vision/analysis/Polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tests/support/Scene.h"
#include "tests/vision/analysis/AnalysisTestUtil.h"
#include "vision/Exception.h"
#include "vision/analysis/Frame.h"
#include "vision/analysis/FrameObject.h"
#include "vision/analysis/extraction/chaincode/SoftwarePolygonExtractor.h"

namespace quorva::analysis {
namespace {

using util::packPoint;
using util::pointX;
using util::pointY;

// Lists the corners in order and repeats the first at the end, so the last side is an explicit
// edge and a rectangle has five points.
std::vector<PackedPoint> closedRectangle(std::int16_t x0, std::int16_t y0, std::int16_t x1,
                                         std::int16_t y1)
{
    return {packPoint(x0, y0), packPoint(x1, y0), packPoint(x1, y1), packPoint(x0, y1),
            packPoint(x0, y0)};
}

// Outline of a drawn shape as the extractor gives it (absolute Q14).
std::vector<PackedPoint> trace(const test::Scene& scene, std::int16_t maxError = 16384)
{
    image::Image image = scene.binarized();
    extraction::chaincode::SoftwarePolygonExtractor extractor;
    extractor.begin(image, {}, maxError);
    std::vector<PackedPoint> points(1024);
    std::int32_t count = 0;
    // The expectation does not end the test. If the read fails with count still 0, an empty vector
    // comes back, and callers that need vertices have to check for that.
    EXPECT_TRUE(extractor.readPolygon(points.data(), count, 1024));
    points.resize(static_cast<std::size_t>(count));
    return points;
}

TEST(Polygon, UpdateGivesLengthCentreAndBoxAndMakesPointsRelative)
{
    auto points = closedRectangle(1000, 2000, 3000, 3000);
    Polygon polygon;
    polygon.borrow(points.data(), static_cast<std::int32_t>(points.size()));
    polygon.update();
    EXPECT_FALSE(polygon.owns());
    // The sides add up to 2 * (2000 + 1000) = 6000 in Q14; the last factor converts this to 12000
    // in Q15.
    EXPECT_EQ(polygon.Length, 2 * (2000 + 1000) * 2); // Q15
    // The centre's sums truncate each edge's term: a few units low at most.
    const std::int16_t px = pointX(polygon.Position);
    const std::int16_t py = pointY(polygon.Position);
    EXPECT_NEAR(px, 2000, 3);
    EXPECT_NEAR(py, 2500, 3);
    // The box is relative like the points: with a centre at x = 2000 it runs from -1000 to 1000.
    // The measured centre is used here, so its truncation does not matter.
    EXPECT_EQ(polygon.Left, 1000 - px);
    EXPECT_EQ(polygon.Right, 3000 - px);
    EXPECT_EQ(polygon.Top, 2000 - py);
    EXPECT_EQ(polygon.Bottom, 3000 - py);
    EXPECT_EQ(points[0],
              packPoint(static_cast<std::int16_t>(1000 - px), static_cast<std::int16_t>(2000 - py)))
        << "points are the borrowed ones, relative";
    EXPECT_EQ(points[2], packPoint(static_cast<std::int16_t>(3000 - px),
                                   static_cast<std::int16_t>(3000 - py)));

    std::int32_t length = 0;
    PackedPoint centre = 0;
    // A fresh rectangle is needed because update() has already rewritten the first one to relative
    // points.
    auto again = closedRectangle(1000, 2000, 3000, 3000);
    Polygon::measure(again.data(), 5, length, centre);
    EXPECT_EQ(length, polygon.Length);
    EXPECT_EQ(centre, polygon.Position);
    EXPECT_EQ(again, closedRectangle(1000, 2000, 3000, 3000)) << "measure changes nothing";
}

TEST(Polygon, CentreAndLengthOfTracedOutlinesMatchDoublePrecision)
{
    for (int step = 0; step < 6; ++step) {
        const double angle = 0.3 + step * 0.5;
        SCOPED_TRACE(angle);
        test::Scene scene;
        test::Shape shape({{-60, -30}, {50, -35}, {70, 20}, {0, 10}, {-40, 40}});
        scene.add(shape.placed(angle, {200 + step * 40.0, 150 + step * 30.0}));
        std::vector<PackedPoint> points = trace(scene);
        // Five corners plus the closing vertex make at least six points. Stopping here keeps a
        // failed trace from reaching the calculations below.
        ASSERT_GT(points.size(), 5U);
        // The reference values have to be taken before update(), which overwrites the borrowed
        // points with relative ones.
        const auto units = test::toUnits(points);
        const test::Vec2 centroid = test::perimeterCentroid(units);
        const double perimeter = test::perimeter(units);

        Polygon polygon;
        polygon.borrow(points.data(), static_cast<std::int32_t>(points.size()));
        polygon.update();
        EXPECT_NEAR(pointX(polygon.Position), centroid.x * 16384, 2.0);
        EXPECT_NEAR(pointY(polygon.Position), centroid.y * 16384, 2.0);
        // Two units plus 0.05 % of the length: a perimeter of 1.0 is 32768 in Q15 and may be off
        // by about 18.
        EXPECT_NEAR(polygon.Length, perimeter * 32768, 2.0 + 0.0005 * perimeter * 32768);

        // The box holds every point, and is reached on each side.
        std::int16_t minX = 32767, maxX = -32768, minY = 32767, maxY = -32768;
        // The vector is the borrowed buffer, so after update() its points are relative and compare
        // directly with the box.
        for (const PackedPoint p : points) {
            minX = std::min(minX, pointX(p));
            maxX = std::max(maxX, pointX(p));
            minY = std::min(minY, pointY(p));
            maxY = std::max(maxY, pointY(p));
        }
        EXPECT_EQ(polygon.Left, minX);
        EXPECT_EQ(polygon.Right, maxX);
        EXPECT_EQ(polygon.Top, minY);
        EXPECT_EQ(polygon.Bottom, maxY);
    }
}

TEST(Polygon, OutlineWithoutLengthIsPlacedAtItsPoint)
{
    // A polygon that held another outline before: its old Position must not survive.
    Polygon polygon(1);
    polygon.Position = packPoint(1234, -777);
    polygon.points[0] = packPoint(500, 600);
    polygon.update();
    EXPECT_EQ(polygon.Length, 0);
    EXPECT_EQ(polygon.Position, packPoint(500, 600));
    // The only vertex coincides with Position, so its relative coordinates are (0, 0) and the box
    // shrinks to that point.
    EXPECT_EQ(polygon.points[0], 0);
    EXPECT_EQ(polygon.Left, 0);
    EXPECT_EQ(polygon.Bottom, 0);

    // Both outputs start at -1 so that the zeros below prove they were written.
    std::int32_t length = -1;
    PackedPoint centre = -1;
    const PackedPoint same[] = {packPoint(9, 9), packPoint(9, 9)};
    Polygon::measure(same, 2, length, centre);
    EXPECT_EQ(length, 0);
    // For coinciding points measure() reports a centre of 0 and not the shared point (9, 9),
    // unlike the Position that update() gave the single vertex above.
    EXPECT_EQ(centre, 0);
}

TEST(Polygon, RotateTurnsTheVerticesAboutThePositionAndRecomputesTheBox)
{
    // An asymmetric outline around its centre, turned by angles in every quadrant and beyond a
    // full turn; each vertex against the exact rotation in double precision.
    const std::vector<std::pair<int, int>> shape = {{-6000, -2500}, {5200, -3100}, {7000, 1800},
                                                    {1500, 900},    {-3500, 4200}, {-6000, -2500}};
    for (const double radians : {0.0, 0.3, 1.5707963267948966, 2.6, -1.1, -3.1, 7.0}) {
        SCOPED_TRACE(radians);
        Polygon polygon(static_cast<std::int32_t>(shape.size()));
        for (std::size_t i = 0; i < shape.size(); ++i) {
            polygon.points[i] = packPoint(static_cast<std::int16_t>(shape[i].first),
                                          static_cast<std::int16_t>(shape[i].second));
        }
        // Position and Length are arbitrary and do not fit the vertices. rotate() must leave them
        // alone, so recomputing either would be noticed.
        polygon.Position = packPoint(1234, -4321);
        polygon.Length = 777;
        // The angle is passed in radians as Q15. The value 7.0 is more than a full turn, and -3.1
        // lies just short of a negative half turn.
        polygon.rotate(util::toQ15(radians));
        EXPECT_EQ(polygon.Position, packPoint(1234, -4321));
        EXPECT_EQ(polygon.Length, 777);

        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            const double x =
                shape[i].first * std::cos(radians) - shape[i].second * std::sin(radians);
            const double y =
                shape[i].first * std::sin(radians) + shape[i].second * std::cos(radians);
            // The fixed-point sine and cosine are good to about 0.00125 each.
            EXPECT_NEAR(pointX(polygon.points[i]), x, 20.0);
            EXPECT_NEAR(pointY(polygon.points[i]), y, 20.0);
            // The expected box comes from the exact turned vertices and not from the rotated
            // fixed-point ones, so it is an independent check. Turning the old box would give a
            // larger one.
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        EXPECT_NEAR(polygon.Left, minX, 20.0);
        EXPECT_NEAR(polygon.Right, maxX, 20.0);
        EXPECT_NEAR(polygon.Top, minY, 20.0);
        EXPECT_NEAR(polygon.Bottom, maxY, 20.0);
    }

    // Without vertices there is no box to compute, so rotate() returns with the old Left still in
    // place.
    Polygon empty;
    empty.Left = 5;
    empty.rotate(1000);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.Left, 5);
}

TEST(Polygon, ContainsTable)
{
    // Absolute square 1000..3000 x 2000..4000, closed.
    auto points = closedRectangle(1000, 2000, 3000, 4000);
    Polygon square;
    square.borrow(points.data(), 5);
    // The stored points are relative from here on, while contains() takes absolute points, as the
    // table below does.
    square.update();

    // A triangle whose base is almost flat (4 units high): that edge never counts.
    std::vector<PackedPoint> tri = {packPoint(0, 0), packPoint(4000, 4), packPoint(2000, 3000),
                                    packPoint(0, 0)};
    Polygon triangle;
    triangle.borrow(tri.data(), 4);
    triangle.update();

    // The same square listed without its closing vertex: the closing edge is implied.
    std::vector<PackedPoint> open = {packPoint(1000, 2000), packPoint(3000, 2000),
                                     packPoint(3000, 4000), packPoint(1000, 4000)};
    // Only four points are passed. The side left out is the left one at x = 1000, from the last
    // vertex back to the first.
    Polygon openSquare;
    openSquare.borrow(open.data(), 4);
    openSquare.update();

    struct Case {
        const char* name;
        const Polygon* polygon;
        PackedPoint point;
        bool inside;
    };
    // Some points are settled by the box alone, others need the edges. (3500, 1500) lies within
    // the triangle's box, but at y = 1500 its right edge is at about x = 3001, so the point is
    // outside.
    const Case cases[] = {
        {"centre", &square, packPoint(2000, 3000), true},
        {"near the left edge", &square, packPoint(1001, 3000), true},
        {"left of the box", &square, packPoint(999, 3000), false},
        {"below the box", &square, packPoint(2000, 4001), false},
        {"on the left box edge", &square, packPoint(1000, 3000), true},
        {"far away", &square, packPoint(-20000, -20000), false},
        {"open square centre", &openSquare, packPoint(2000, 3000), true},
        {"open square outside", &openSquare, packPoint(3500, 3000), false},
        {"triangle inside", &triangle, packPoint(2000, 1000), true},
        {"triangle outside right", &triangle, packPoint(3500, 1500), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.polygon->contains(c.point), c.inside);
    }

    // One vertex or none encloses no area, so even the origin, which packs to 0, is not contained.
    Polygon single(1);
    EXPECT_FALSE(single.contains(0));
    EXPECT_FALSE(Polygon().contains(0));
}

TEST(Polygon, CopiesOwnTheirPointsAndReuseTheirBuffer)
{
    auto points = closedRectangle(0, 0, 100, 100);
    Polygon borrowed;
    borrowed.borrow(points.data(), 5);
    borrowed.update();

    Polygon copy(borrowed);
    // Copying a borrowing polygon gives an owning one, so the copy does not depend on the lifetime
    // of the caller's buffer.
    EXPECT_TRUE(copy.owns());
    EXPECT_NE(copy.points, borrowed.points);
    EXPECT_EQ(copy.count, 5);
    EXPECT_EQ(copy.Position, borrowed.Position);
    EXPECT_EQ(copy.Length, borrowed.Length);
    // Writes through the buffer that the source polygon borrows; a copy sharing it would change as
    // well.
    points[1] = packPoint(7, 7);
    EXPECT_NE(copy.points[1], points[1]) << "the copy is independent";

    Polygon big(50);
    // Remembers the address of the 50-point buffer. Assigning 5 points fits into it, so an
    // unchanged address shows that nothing was allocated anew.
    const PackedPoint* buffer = big.points;
    big = copy;
    EXPECT_EQ(big.points, buffer) << "a large enough owned buffer is reused";
    EXPECT_EQ(big.count, 5);

    // A move hands over the buffer itself and leaves the source with a null pointer and a count of
    // 0, so two polygons never own the same memory.
    Polygon moved(std::move(big));
    EXPECT_EQ(moved.points, buffer);
    EXPECT_EQ(big.points, nullptr);
    EXPECT_EQ(big.count, 0);

    EXPECT_THROW(Polygon(-1), quorva::Exception);
}

TEST(FrameObject, AssignmentCopiesOnlyTheUsedInnerContours)
{
    FrameObject source;
    source.ID = 42;
    source.Cropped = true;
    source.Clipped = true;
    source.Polygon.allocate(4);
    // Five contours get data but only three are declared used, which makes an assignment that
    // ignores the count visible.
    source.InnerContourCount = 3;
    for (int i = 0; i < 5; ++i) {
        source.InnerContours[static_cast<std::size_t>(i)].allocate(2);
        source.InnerContours[static_cast<std::size_t>(i)].Length = 100 + i;
    }
    FrameObject target;
    for (int i = 0; i < 5; ++i) {
        // Marks the target's contours so that untouched ones can be recognised afterwards.
        target.InnerContours[static_cast<std::size_t>(i)].Length = -1;
    }
    target = source;
    EXPECT_EQ(target.ID, 42);
    EXPECT_TRUE(target.Cropped);
    EXPECT_TRUE(target.Clipped);
    EXPECT_EQ(target.InnerContourCount, 3);
    EXPECT_NE(target.Polygon.points, source.Polygon.points);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target.InnerContours[static_cast<std::size_t>(i)].Length, 100 + i);
        EXPECT_TRUE(target.InnerContours[static_cast<std::size_t>(i)].owns());
    }
    // Contours 3 and 4 hold 103 and 104 in the source but lie beyond InnerContourCount, so the
    // target keeps its own values. Readers must therefore not look past the count.
    EXPECT_EQ(target.InnerContours[3].Length, -1);
    EXPECT_EQ(target.InnerContours[4].Length, -1);
}

TEST(Frame, NewFrameIsEmptyAndCopiesBorrowFromTheirOwnPool)
{
    auto frame = std::make_unique<Frame>();
    EXPECT_EQ(frame->ObjectCount, 0);
    EXPECT_EQ(frame->PointPoolUsed, 0);
    EXPECT_EQ(frame->Cuts.Count, 0);
    EXPECT_FALSE(frame->BrokenUp);
    EXPECT_FALSE(frame->ReAnalyzed);
    EXPECT_EQ(frame->Objects[24].ID, -1);

    frame->PointPool[10] = packPoint(1, 2);
    frame->PointPool[11] = packPoint(3, 4);
    // Counts pool slots from the start: 12 covers the two points written at indices 10 and 11.
    frame->PointPoolUsed = 12;
    frame->ObjectCount = 1;
    // The outer polygon borrows from the frame's own pool, whereas the inner contour below owns a
    // separate buffer. Copying has to treat the two differently.
    frame->Objects[0].Polygon.borrow(frame->PointPool.data() + 10, 2);
    frame->Objects[0].InnerContourCount = 1;
    frame->Objects[0].InnerContours[0].allocate(3);
    frame->Objects[0].InnerContours[0].points[2] = packPoint(5, 6);

    auto copy = std::make_unique<Frame>(*frame);
    // The copied polygon points to the same offset in the copy's own pool. A plain pointer copy
    // would still refer to the first frame and dangle once that is destroyed.
    EXPECT_EQ(copy->Objects[0].Polygon.points, copy->PointPool.data() + 10);
    EXPECT_EQ(copy->Objects[0].Polygon.points[1], packPoint(3, 4));
    EXPECT_FALSE(copy->Objects[0].Polygon.owns());
    EXPECT_TRUE(copy->Objects[0].InnerContours[0].owns());
    // An owned contour gets a buffer of its own, with the same contents, as in any copy of a
    // Polygon.
    EXPECT_NE(copy->Objects[0].InnerContours[0].points, frame->Objects[0].InnerContours[0].points);
    EXPECT_EQ(copy->Objects[0].InnerContours[0].points[2], packPoint(5, 6));
}

} // namespace
} // namespace quorva::analysis
