/*
 * Checks how an object seen in a frame is compared with a stored template. Both comparators take
 * the squared distance from the object's Fourier descriptor to the template's direct and turned
 * descriptors and keep the smaller one; the advanced comparator can also check inner contours by
 * count, sorted length, sorted distance and angle gaps. Small fixtures build object and template
 * so that one measure decides the outcome. Limits are tested at their exact value and one unit
 * beyond, so rounding in the expected numbers matters.
 */
#include "vision/database/comparators/AdvancedComparator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "vision/analysis/FrameObject.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/Template.h"
#include "vision/database/comparators/DescriptorDistance.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database {
namespace {

using comparators::AdvancedComparator;
using comparators::StereoComparator;

// Writes the coefficient of a signed order. The array begins at order -MaxOrder, so order 0 sits
// at index MaxOrder and order -7 seven places before it.
void setCoefficient(analysis::FourierDescriptor& d, int order, std::int16_t re, std::int16_t im)
{
    d.coefficients[static_cast<std::size_t>(order + analysis::MaxOrder)] =
        util::packComplex(re, im);
}

// Object and template whose descriptors differ only in the coefficient of order 1, so that
// D = directDiff^2 and R = turnedDiff^2.
struct DescriptorCase {
    analysis::FrameObject object;
    Template templ;

    DescriptorCase(std::int16_t directDiff, std::int16_t turnedDiff)
    {
        // The object has 1000 and each template descriptor 1000 plus its difference, so a
        // directDiff of 30 gives a distance of 900.
        setCoefficient(object.FourierDescriptor, 1, 1000, 0);
        setCoefficient(templ.FourierDescriptor, 1, static_cast<std::int16_t>(1000 + directDiff), 0);
        setCoefficient(templ.FourierDescriptorRotated, 1,
                       static_cast<std::int16_t>(1000 + turnedDiff), 0);
        // Leaves the descriptors as the sole criterion when AdvancedComparator is used with this
        // fixture.
        templ.ConsiderInnerContours = false;
    }
};

TEST(ComparatorFactoryTest, RegistersBothComparatorsInOrder)
{
    auto& factory = ComparatorFactory::singleton();
    const auto* advanced = factory.find("Outer and inner contours");
    const auto* stereo = factory.find("Outer contours");
    ASSERT_NE(advanced, nullptr);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(advanced->identifier(), 0);
    EXPECT_EQ(stereo->identifier(), 1);
    const std::string description =
        "Compares the sum of squared differences between the frequencies of the fourier "
        "descriptors.";
    EXPECT_EQ(advanced->description(), description);
    EXPECT_EQ(stereo->description(), description);
    // Names are matched with their exact case.
    EXPECT_EQ(factory.find("outer contours"), nullptr);
    EXPECT_EQ(factory.first(), advanced);

    // Without an argument the factory makes the advanced comparator, the one that first returns.
    auto byDefault = factory.create();
    EXPECT_NE(dynamic_cast<AdvancedComparator*>(byDefault.get()), nullptr);
    auto made = factory.create(stereo);
    auto* stereoMade = dynamic_cast<StereoComparator*>(made.get());
    ASSERT_NE(stereoMade, nullptr);
    EXPECT_EQ(stereoMade->MaxError, 10737418);
}

TEST(ComparatorTest, AdvancedDefaultsAreTheDocumentedOnes)
{
    // Later tests rely on these defaults: 983, 8053064 and 1716 appear there as the exact limits
    // for lengths, distances and angles.
    const AdvancedComparator c;
    EXPECT_EQ(c.MaxError, 10737418);
    EXPECT_TRUE(c.CompareLengths);
    EXPECT_FALSE(c.CompareAngles);
    EXPECT_FALSE(c.CompareDistances);
    EXPECT_FALSE(c.CorrectRotation);
    EXPECT_EQ(c.LengthsMaxDiff, 983);
    EXPECT_EQ(c.DistMaxDiff, 8053064);
    EXPECT_EQ(c.AnglesMaxDiff, 1716);
}

TEST(ComparatorTest, CopyParametersOnlyFromTheSameType)
{
    AdvancedComparator advanced;
    AdvancedComparator source;
    source.MaxError = 5;
    source.CompareAngles = true;
    source.AnglesMaxDiff = 77;
    EXPECT_TRUE(advanced.copyParameters(source));
    EXPECT_EQ(advanced, source);

    StereoComparator stereo;
    stereo.MaxError = 99;
    // Copying from another comparator type returns false and must leave the target as it was, even
    // though both types have a MaxError.
    EXPECT_FALSE(advanced.copyParameters(stereo));
    EXPECT_EQ(advanced, source);
    EXPECT_FALSE(stereo.copyParameters(source));
    EXPECT_EQ(stereo.MaxError, 99);

    StereoComparator other;
    other.MaxError = 1234;
    EXPECT_TRUE(stereo.copyParameters(other));
    EXPECT_EQ(stereo.MaxError, 1234);
}

TEST(ComparatorTest, StereoPicksTheCloserDescriptorAndTheLimitIsInclusive)
{
    struct Row {
        const char* name;
        std::int16_t directDiff;
        std::int16_t turnedDiff;
        std::int32_t maxError;
        std::int32_t error;
        bool matched;
        std::int32_t correction;
    };
    // In the first row the distances are 900 and 400: the turned descriptor wins, the error is 400
    // and the correction is half a turn. In the second both are 400, and a tie goes to the direct
    // descriptor. In the last two 101 squared is 10201, one above the limit of 10200; error and
    // correction are still reported although nothing matched.
    const Row rows[] = {
        {"turned closer", 30, 20, 10000, 400, true, util::PiQ15},
        {"tie keeps unturned", 20, -20, 10000, 400, true, 0},
        {"direct closer", 10, 40, 10000, 100, true, 0},
        {"error equal to the limit", 100, 300, 10000, 10000, true, 0},
        {"error one above the limit", 101, 300, 10200, 10201, false, 0},
        {"error one above the limit, turned", 300, 101, 10200, 10201, false, util::PiQ15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DescriptorCase c(row.directDiff, row.turnedDiff);
        StereoComparator comparator;
        comparator.MaxError = row.maxError;
        ComparisonResult result;
        comparator.compare(result, c.object, c.templ);
        EXPECT_EQ(result.error, row.error);
        EXPECT_EQ(result.matched, row.matched);
        EXPECT_EQ(result.rotationCorrection, row.correction);
    }
}

TEST(ComparatorTest, LargeCoefficientDifferencesDoNotWrapIntoMatches)
{
    // 30000 - (-30000) wraps to -5536 in 16 bits; the distance must be the true 60000^2 summed
    // over two coefficients, which saturates.
    analysis::FourierDescriptor a;
    analysis::FourierDescriptor b;
    setCoefficient(a, 1, 30000, 30000);
    setCoefficient(b, 1, -30000, -30000);
    // The true sum is 2 * 60000^2 = 7200000000, which does not fit 32 bits and is held at the
    // maximum.
    EXPECT_EQ(comparators::descriptorDistance(a, b), util::Int32Max);

    analysis::FrameObject object;
    object.FourierDescriptor = a;
    Template templ;
    templ.FourierDescriptor = b;
    // The turned descriptor has to be far away too. Left at zero it would lie 2 * 30000^2 =
    // 1800000000 from the object, under the limit set below, and would match.
    templ.FourierDescriptorRotated = b;
    StereoComparator comparator;
    // One below the saturated value, so a saturated distance is just refused. A wrapped difference
    // of -5536 would give about 61 million and pass.
    comparator.MaxError = util::Int32Max - 1;
    ComparisonResult result;
    comparator.compare(result, object, templ);
    EXPECT_FALSE(result.matched);

    // Order 0 (the position) never counts.
    analysis::FourierDescriptor c;
    setCoefficient(c, 0, 20000, -20000);
    EXPECT_EQ(comparators::descriptorDistance(c, analysis::FourierDescriptor{}), 0);
    // Negative orders count like positive ones: 3^2 + 4^2 = 25. The large value at order 0 is
    // still in place and adds nothing.
    setCoefficient(c, -7, 3, 4);
    EXPECT_EQ(comparators::descriptorDistance(c, analysis::FourierDescriptor{}), 25);
}

TEST(ComparatorTest, AdvancedRefusesAnotherInnerContourCount)
{
    // The descriptors are identical, so a refusal can only come from the inner contours.
    DescriptorCase c(0, 0);
    c.templ.ConsiderInnerContours = true;
    c.templ.InnerContourCount = 2;
    c.object.InnerContourCount = 1;
    AdvancedComparator comparator;
    ComparisonResult result;
    comparator.compare(result, c.object, c.templ);
    EXPECT_FALSE(result.matched);
    // A comparison refused for its inner contours reports the largest error, not the descriptor
    // distance of 0, so it cannot pass for a good fit.
    EXPECT_EQ(result.error, util::Int32Max);

    // Not considering inner contours ignores the count.
    c.templ.ConsiderInnerContours = false;
    // The result object is reused on purpose: compare has to overwrite both the refusal and the
    // error of the previous call.
    comparator.compare(result, c.object, c.templ);
    EXPECT_TRUE(result.matched);
    EXPECT_EQ(result.error, 0);
}

TEST(ComparatorTest, AdvancedWithoutInnerContoursActsLikeStereoUnlessRotationIsCorrected)
{
    DescriptorCase c(30, 20); // R < D
    AdvancedComparator advanced;
    ComparisonResult result;
    advanced.compare(result, c.object, c.templ);
    EXPECT_TRUE(result.matched);
    EXPECT_EQ(result.error, 400);
    EXPECT_EQ(result.rotationCorrection, util::PiQ15);

    // The turned descriptor still supplies the error of 400, but the half turn is no longer
    // reported: with CorrectRotation set, the correction is 0 when there are no inner contours to
    // derive it from.
    advanced.CorrectRotation = true;
    advanced.compare(result, c.object, c.templ);
    EXPECT_TRUE(result.matched);
    EXPECT_EQ(result.error, 400);
    EXPECT_EQ(result.rotationCorrection, 0);

    // One below the error of 400. The error itself is reported unchanged, and just the match is
    // withdrawn.
    advanced.MaxError = 399;
    advanced.compare(result, c.object, c.templ);
    EXPECT_FALSE(result.matched);
    EXPECT_EQ(result.error, 400);
}

// Object with three inner contours; the template considers them.
struct InnerCase {
    analysis::FrameObject object;
    Template templ;

    InnerCase()
    {
        templ.ConsiderInnerContours = true;
        object.InnerContourCount = 3;
        templ.InnerContourCount = 3;
    }

    // Places a contour by angle in radians and distance from the origin. Coordinates are stored in
    // Q14, so a radius of 0.25 at angle 0 becomes (4096, 0). The length is stored as given.
    void setContour(int i, double angle, double radius, std::int32_t length)
    {
        auto& contour = object.InnerContours[static_cast<std::size_t>(i)];
        contour.Position = util::packPoint(util::toQ14(radius * std::cos(angle)),
                                           util::toQ14(radius * std::sin(angle)));
        contour.Length = length;
    }
};

TEST(ComparatorTest, AdvancedComparesSortedLengthsAgainstTheLimit)
{
    struct Row {
        const char* name;
        std::int32_t largestTemplateLength;
        bool matched;
    };
    // The object's largest length is 3000. A template value of 3983 differs by 983 and passes,
    // 3984 fails, and 2016 fails as well because the difference counts in both directions.
    const Row rows[] = {
        {"equal", 3000, true},
        {"difference at the limit", 3000 + 983, true},
        {"difference beyond the limit", 3000 + 984, false},
        {"difference beyond the limit below", 3000 - 984, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InnerCase c;
        // The object's lengths come unsorted while the template's are ascending, so the rows match
        // only if the comparator sorts the object's side first.
        c.setContour(0, 0.0, 0.25, 3000);
        c.setContour(1, 1.0, 0.25, 1000);
        c.setContour(2, 2.0, 0.25, 2000);
        c.templ.Length[0] = 1000;
        c.templ.Length[1] = 2000;
        c.templ.Length[2] = row.largestTemplateLength;
        // The defaults compare lengths and leave angles and distances off, so the template needs
        // no values for those.
        AdvancedComparator comparator;
        ComparisonResult result;
        comparator.compare(result, c.object, c.templ);
        EXPECT_EQ(result.matched, row.matched);
        // The descriptors agree, so a match has error 0; a refusal by length reports the largest
        // error.
        EXPECT_EQ(result.error, row.matched ? 0 : util::Int32Max);
    }
}

TEST(ComparatorTest, AdvancedComparesSortedDistancesAgainstTheLimit)
{
    InnerCase probe;
    probe.setContour(0, 0.5, 0.30, 0);
    const std::int64_t x = util::pointX(probe.object.InnerContours[0].Position);
    const std::int64_t y = util::pointY(probe.object.InnerContours[0].Position);
    // Measured with the fixed-point function instead of taken as 0.30, so rounding cannot blur a
    // limit tested to a single unit. Products of two Q14 coordinates have 28 fractional bits,
    // hence the 28; 64-bit operands leave room for the sum.
    const auto far = static_cast<std::int32_t>(util::lengthFromSquared(x * x + y * y, 28));

    struct Row {
        const char* name;
        std::int32_t offset;
        bool matched;
    };
    const Row rows[] = {
        {"at the limit", 8053064, true},
        {"beyond the limit", 8053065, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InnerCase c;
        c.setContour(0, 0.5, 0.30, 0); // largest distance first in object order
        c.setContour(1, 2.0, 0.125, 0);
        c.setContour(2, -2.0, 0.125, 0);
        AdvancedComparator comparator;
        // Lengths are on by default; they are switched off so that the distances decide alone.
        comparator.CompareLengths = false;
        comparator.CompareDistances = true;
        // The two small ones are compared exactly against their own measure.
        for (int i = 1; i < 3; ++i) {
            const auto& p = c.object.InnerContours[static_cast<std::size_t>(i)].Position;
            const std::int64_t px = util::pointX(p);
            const std::int64_t py = util::pointY(p);
            c.templ.Distance[static_cast<std::size_t>(i - 1)] =
                static_cast<std::int32_t>(util::lengthFromSquared(px * px + py * py, 28));
        }
        // The template's distances must be ascending. The two contours at 0.125 fill the first two
        // slots, and the far one takes the last.
        std::sort(c.templ.Distance.begin(), c.templ.Distance.begin() + 2);
        // The object's largest distance then exceeds the template's by exactly the offset: 8053064
        // passes, one more fails.
        c.templ.Distance[2] = far - row.offset;
        ComparisonResult result;
        comparator.compare(result, c.object, c.templ);
        EXPECT_EQ(result.matched, row.matched);
    }
}

TEST(ComparatorTest, AdvancedFindsTheAngleGapShift)
{
    // Contours at 0, 2.0 and 4.0 (= -2.283) radians: sorted by angle the gaps are
    // 2.283, 2.0, 2.0. The template's gaps are the same sequence started elsewhere.
    InnerCase probe;
    probe.setContour(0, 0.0, 0.25, 0);
    probe.setContour(1, 2.0, 0.25, 0);
    probe.setContour(2, 4.0, 0.25, 0);
    std::array<std::int32_t, 3> angles{};
    for (int i = 0; i < 3; ++i) {
        const auto p = probe.object.InnerContours[static_cast<std::size_t>(i)].Position;
        // The angles are computed from the stored, rounded points, because the rows test the limit
        // to a single unit.
        angles[static_cast<std::size_t>(i)] =
            util::fixedAtan2(util::pointY(p), util::pointX(p), 14);
    }
    // Sorted: contour 2 (-2.28), contour 0 (0), contour 1 (2.0).
    const std::int32_t sorted[3] = {angles[2], angles[0], angles[1]};
    const std::int32_t gapA = sorted[1] - sorted[0];
    const std::int32_t gapB = sorted[2] - sorted[1];
    // The gap from the last contour back to the first crosses the end of the circle, so a full
    // turn is added: -2.283 - 2.0 + 6.283 = 2.0. The three gaps therefore sum to one full turn.
    const std::int32_t gapC = sorted[0] - sorted[2] + util::TwoPiQ15;

    struct Row {
        const char* name;
        std::array<std::int32_t, 3> templateGaps;
        bool matched;
        int shift;
    };
    // Shift s means that the template's first gap corresponds to the object's gap number s. With
    // {gapC, gapA, gapB} the object has to be read from its third gap. One unit over the limit
    // refuses shift 2, and the other shifts fail as well because they set a gap of about 2.0
    // against 2.283, far more than 1716 apart.
    const Row rows[] = {
        {"no shift", {gapA, gapB, gapC}, true, 0},
        {"shift 1", {gapB, gapC, gapA}, true, 1},
        {"shift 2", {gapC, gapA, gapB}, true, 2},
        {"within the limit", {gapC + 1716, gapA - 1716, gapB}, true, 2},
        {"beyond the limit", {gapC + 1717, gapA, gapB}, false, -1},
        {"other gaps", {util::toQ15(1.5), util::toQ15(2.5), util::toQ15(2.283)}, false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InnerCase c;
        c.setContour(0, 0.0, 0.25, 0);
        c.setContour(1, 2.0, 0.25, 0);
        c.setContour(2, 4.0, 0.25, 0);
        // Both angles are nonzero so that the expected correction shows whether each one is
        // subtracted.
        c.object.FourierDescriptor.Rotation = 500;
        c.templ.FirstInnerContourAngle = 1000;
        for (int k = 0; k < 3; ++k) {
            c.templ.Angle[static_cast<std::size_t>(k)] =
                row.templateGaps[static_cast<std::size_t>(k)];
        }
        AdvancedComparator comparator;
        comparator.CompareLengths = false;
        comparator.CompareAngles = true;
        comparator.CorrectRotation = true;
        ComparisonResult result;
        comparator.compare(result, c.object, c.templ);
        EXPECT_EQ(result.matched, row.matched);
        // Refused rows carry a shift of -1, which must not be used as an index.
        if (row.matched) {
            // The correction is the angle of the contour that matches the template's first one,
            // less the template's angle for it and the object's own rotation. For shift 1 that
            // contour lies at angle 0, which gives about 0 - 1000 - 500 = -1500.
            EXPECT_EQ(result.rotationCorrection, sorted[row.shift] -
                                                     c.templ.FirstInnerContourAngle -
                                                     c.object.FourierDescriptor.Rotation);
        }
    }
}

} // namespace
} // namespace quorva::database
