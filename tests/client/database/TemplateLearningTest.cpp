/*
 * Checks learnTemplate on synthetic objects: a plate outline with square holes in a chosen pose.
 * The helpers turn plain coordinates into a FrameObject: placed moves a shape, makePolygon
 * converts it to fixed point, and makeObject adds the Fourier descriptor and the inner contours.
 * The tests learn a template from such an object, then either read its fields or let a comparator
 * match it against the plate in another pose.
 */
#include "client/database/TemplateLearning.h"

#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vision/analysis/FrameObject.h"
#include "vision/database/Template.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database {
namespace {

using Points = std::vector<std::pair<double, double>>;

// An asymmetric plate (relative to its centre) and two holes in it.
const Points Plate = {{-0.30, -0.20}, {0.25, -0.20}, {0.30, -0.05},
                      {0.30, 0.20},   {-0.10, 0.20}, {-0.30, 0.05}};
const Points Holes = {{-0.15, -0.05}, {0.15, 0.08}};

analysis::Polygon makePolygon(const Points& points)
{
    analysis::Polygon polygon(static_cast<std::int32_t>(points.size() + 1));
    // Runs one step past the last corner, and the modulo brings back the first one, so the outline
    // is closed. The six corners of the plate give seven points.
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const auto& p = points[i % points.size()];
        polygon.points[i] = util::packPoint(util::toQ14(p.first), util::toQ14(p.second));
    }
    // Has to follow the loop, since it works on the finished points; makeObject reads the
    // polygon's Position afterwards.
    polygon.update();
    return polygon;
}

// Turns the shape about its own origin first and shifts it second. With a quarter turn and the
// centre (0.1, 0), the point (0.3, 0) lands on (0.1, 0.3).
Points placed(const Points& shape, double cx, double cy, double angle)
{
    Points out;
    for (const auto& [x, y] : shape) {
        out.emplace_back(cx + x * std::cos(angle) - y * std::sin(angle),
                         cy + x * std::sin(angle) + y * std::cos(angle));
    }
    return out;
}

// The plate at (cx, cy) turned by angle, with the given holes (relative to the plate centre)
// as square inner contours of half size 0.03.
analysis::FrameObject makeObject(double cx, double cy, double angle, const Points& holes = Holes,
                                 const Points& outline = Plate)
{
    analysis::FrameObject object;
    object.Polygon = makePolygon(placed(outline, cx, cy, angle));
    // The descriptor is taken from the outline alone, so holes have no influence on it.
    analysis::FourierDescriptor::compute(object.Polygon, object.FourierDescriptor);
    const Points holeSquare = {{-0.03, -0.03}, {0.03, -0.03}, {0.03, 0.03}, {-0.03, 0.03}};
    for (const auto& centre : placed(holes, cx, cy, angle)) {
        // The hole centres have already been turned with the plate; the small square is turned by
        // the same angle about its own centre, so plate and holes move as one rigid body.
        analysis::Polygon hole =
            makePolygon(placed(holeSquare, centre.first, centre.second, angle));
        // An inner contour's Position is stored relative to the outline's Position: a hole at x =
        // 0.25 in an object at x = 0.10 gets 0.15. The hole's points keep their absolute
        // coordinates.
        hole.Position =
            util::packPoint(static_cast<std::int16_t>(util::pointX(hole.Position) -
                                                      util::pointX(object.Polygon.Position)),
                            static_cast<std::int16_t>(util::pointY(hole.Position) -
                                                      util::pointY(object.Polygon.Position)));
        object.InnerContours[static_cast<std::size_t>(object.InnerContourCount++)] = hole;
    }
    return object;
}

TEST(TemplateLearningTest, FillsTheFixedFieldsAndNoFeaturesWithoutInnerContours)
{
    Template t;
    t.Length[0] = 5; // overwritten by learning
    learnTemplate(t, 17, makeObject(0.1, 0.0, 0.3, {}));
    EXPECT_EQ(t.ID, 17);
    EXPECT_EQ(t.Rotation, 0);
    EXPECT_EQ(t.Height, 327680);
    EXPECT_EQ(t.GripPoint, 0);
    EXPECT_EQ(t.GripHeight, 0);
    // A quarter turn with 15 fractional bits: pi / 2 times 32768, rounded.
    EXPECT_EQ(t.GripRotation, 51472);
    EXPECT_TRUE(t.ConsiderInnerContours);
    EXPECT_EQ(t.InnerContourCount, 0);
    EXPECT_EQ(t.FirstInnerContourAngle, 0);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(t.Length[i], 0);
        EXPECT_EQ(t.Distance[i], 0);
        EXPECT_EQ(t.Angle[i], 0);
        EXPECT_FALSE(t.IsActive[i]);
    }
}

TEST(TemplateLearningTest, KeepsAtMostOneHundredInnerContours)
{
    analysis::FrameObject object = makeObject(0.0, 0.0, 0.0, {});
    object.InnerContourCount = 120; // a record claiming more than the arrays hold
    for (std::size_t i = 0; i < 100; ++i) {
        object.InnerContours[i] = makePolygon({{0.0, 0.0}, {0.01, 0.0}, {0.01, 0.01}});
    }
    Template t;
    learnTemplate(t, 1, object);
    // The claimed 120 is cut to the capacity, and the last slot, index 99, is still filled.
    EXPECT_EQ(t.InnerContourCount, 100);
    EXPECT_TRUE(t.IsActive[99]);
    // Three corners plus the repeated first point.
    EXPECT_EQ(t.InnerContours[99].count, 4);
}

TEST(TemplateLearningTest, OppositeInnerContoursGiveTwoHalfTurnGaps)
{
    Template t;
    // A rectangle, whose centre lies midway between the two holes.
    const Points rectangle = {{-0.3, -0.1}, {0.3, -0.1}, {0.3, 0.1}, {-0.3, 0.1}};
    learnTemplate(t, 1, makeObject(0.0, 0.0, 0.7, {{-0.15, 0.0}, {0.15, 0.0}}, rectangle));
    ASSERT_EQ(t.InnerContourCount, 2);
    EXPECT_NEAR(t.Angle[0], util::PiQ15, 40);
    EXPECT_NEAR(t.Angle[1], util::PiQ15, 40);
    // Each gap may be off by 40 units, but together they must make exactly one full turn, so a
    // rounding error in one has to be balanced by the other.
    EXPECT_EQ(std::int64_t{t.Angle[0]} + t.Angle[1], util::TwoPiQ15);
    // The holes are equal by construction, so rounding decides which is smaller; the template must
    // still list the smaller value first.
    EXPECT_LE(t.Length[0], t.Length[1]);
    EXPECT_LE(t.Distance[0], t.Distance[1]);
    // The expected distance is a quarter of the Q30 value, which leaves 28 fractional bits: 0.15
    // becomes about 40265318. The tolerance of 0.002 is scaled the same way.
    EXPECT_NEAR(t.Distance[0], util::toQ30(0.15) / 4, util::toQ30(0.002) / 4);
}

TEST(TemplateLearningTest, DescriptorsAsLearnedAndTurnedByAHalfTurn)
{
    for (double angle : {0.0, 0.4, 2.0, -2.5}) {
        SCOPED_TRACE(angle);
        const analysis::FrameObject object = makeObject(-0.2, 0.1, angle);
        Template t;
        learnTemplate(t, 1, object);
        EXPECT_EQ(t.FourierDescriptor.coefficients, object.FourierDescriptor.coefficients);
        EXPECT_EQ(t.FourierDescriptor.Rotation, object.FourierDescriptor.Rotation);
        EXPECT_EQ(t.FourierDescriptorRotated.Rotation,
                  util::wrappedAngle(t.FourierDescriptor.Rotation + util::PiQ15));
        EXPECT_EQ(t.FourierDescriptorRotated.PolygonLength, object.Polygon.Length);

        // The learned outline lies in the descriptor's orientation.
        analysis::FourierDescriptor learned;
        analysis::FourierDescriptor::compute(t.Polygon, learned);
        const std::int32_t residual = learned.Rotation;
        // A residual near zero or near a half turn both count as aligned. The 400 units are about
        // 0.012 rad, or 0.7 degrees.
        const bool aligned =
            std::abs(residual) < 400 || std::abs(std::abs(residual) - util::PiQ15) < 400;
        EXPECT_TRUE(aligned) << residual;

        // The same plate turned by a half turn matches the turned descriptor.
        const analysis::FrameObject turned = makeObject(0.3, -0.1, angle + 3.14159265358979);
        comparators::StereoComparator stereo;
        ComparisonResult result;
        stereo.compare(result, turned, t);
        EXPECT_TRUE(result.matched) << result.error;
    }
}

TEST(TemplateLearningTest, FeaturesDoNotDependOnTheObjectsOrientation)
{
    Template t;
    learnTemplate(t, 1, makeObject(0.0, 0.0, 0.25));
    comparators::AdvancedComparator comparator;
    comparator.CompareAngles = true;
    comparator.CompareDistances = true;
    comparator.CorrectRotation = true;
    comparator.MaxError = util::toQ30(0.002);
    for (double turn : {0.0, 0.5, 1.5, 3.0, -2.0}) {
        SCOPED_TRACE(turn);
        const analysis::FrameObject object = makeObject(0.2, -0.2, 0.25 + turn);
        ComparisonResult result;
        comparator.compare(result, object, t);
        ASSERT_TRUE(result.matched) << result.error;
        // Rotation of the object against the template's orientation.
        const std::int32_t rotation =
            util::wrappedAngle(object.FourierDescriptor.Rotation + result.rotationCorrection);
        // The object was turned by turn relative to the learned pose, so a turn of 0.5 should add
        // 16384 to the template's rotation.
        const std::int32_t expected =
            util::wrappedAngle(t.FourierDescriptor.Rotation + util::toQ15(turn));
        // The difference is wrapped before the check, so two angles on either side of the wrap
        // point still count as close. The 300 units are about half a degree.
        EXPECT_NEAR(util::wrappedAngle(rotation - expected), 0, 300);
    }

    // A plate whose holes are elsewhere does not match.
    const analysis::FrameObject other = makeObject(0.0, 0.0, 0.25, {{-0.05, -0.05}, {0.2, 0.1}});
    // The outline and pose are those of the learned plate, so only the hole features can cause the
    // rejection.
    ComparisonResult result;
    comparator.compare(result, other, t);
    EXPECT_FALSE(result.matched);
}

} // namespace
} // namespace quorva::database
