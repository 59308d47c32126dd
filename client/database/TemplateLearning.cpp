/*
 * Fills a template from a frame object in steps whose order matters. The contours are copied, both
 * descriptors are computed from the outline as it was seen, and only then are the shapes turned
 * back by the descriptor's rotation. The inner-contour features come last, as they are measured on
 * the turned positions. Angles are Q15 radians in 32 bits, and sums and negations of them go
 * through 64 bits.
 */
#include "client/database/TemplateLearning.h"

#include <algorithm>
#include <array>

#include "vision/analysis/FourierCoefficients.h"
#include "vision/analysis/FrameObject.h"
#include "vision/database/Template.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database {

namespace {

// Height given to a learned template: 10.0 in Q15.
constexpr std::int32_t DefaultHeight = 327680;

// Treats the packed point as a complex number and multiplies it by the unit vector (cos, sin),
// which rotates it about the origin.
std::int32_t turnPoint(std::int32_t point, std::int32_t sinCos)
{
    return util::mulComplexUnit(util::pointX(point), util::pointY(point), util::packedCos(sinCos),
                                util::packedSin(sinCos));
}

// Multiplies every coefficient except order 0 by the unit vector of -rotation.
void removeRotation(analysis::FourierDescriptor& descriptor, std::int32_t rotation)
{
    // Negated in 64 bits, because the negative of the smallest 32-bit value does not fit in 32.
    const std::int32_t unit = util::fixedSinCos(util::truncInt32(-std::int64_t{rotation}));
    for (std::int32_t i = 0; i < analysis::CoefficientCount; ++i) {
        // Index MaxOrder holds order 0, the centre of the outline; turning it would move the
        // outline instead of just turning it.
        if (i != analysis::MaxOrder) {
            auto& c = descriptor.coefficients[static_cast<std::size_t>(i)];
            c = util::mulComplexUnit(c, unit);
        }
    }
}

} // namespace

void learnTemplate(Template& templ, std::int32_t id, const analysis::FrameObject& object)
{
    // Starts from a fresh value so that contours and features of an earlier learning do not
    // survive in slots that are not written below.
    templ = Template{};
    templ.ID = id;
    templ.Rotation = 0;
    templ.Height = DefaultHeight;
    templ.GripPoint = 0;
    templ.GripHeight = 0;
    // Pi / 2, a quarter turn.
    templ.GripRotation = util::toQ15(1.5707963267948966);

    templ.Polygon = object.Polygon;
    templ.FirstInnerContourAngle = 0;
    templ.InnerContourCount = 0;
    templ.ConsiderInnerContours = true;
    // Bounds the copy to the template's arrays: a count of 130 becomes 100, and a negative one
    // becomes 0.
    const std::int32_t inner = std::clamp(object.InnerContourCount, 0, Template::MaxInnerContours);
    for (std::int32_t i = 0; i < inner; ++i) {
        const auto k = static_cast<std::size_t>(i);
        templ.InnerContours[k] = object.InnerContours[k];
        templ.IsActive[k] = true;
        ++templ.InnerContourCount;
    }

    // A reference and not a copy: both descriptors must be finished before templ.Polygon is
    // rotated below.
    const analysis::Polygon& outline = templ.Polygon;
    analysis::FourierDescriptor& descriptor = templ.FourierDescriptor;
    analysis::FourierDescriptor& turned = templ.FourierDescriptorRotated;
    // With no length the coefficients stay as Template{} left them. The steps below still run:
    // back is then 0, and the turned rotation starts from 0 before pi is added.
    if (outline.Length == 0) {
        descriptor.Rotation = 0;
        descriptor.PolygonLength = 0;
        turned.Rotation = 0;
        turned.PolygonLength = 0;
    } else {
        analysis::FourierDescriptor::compute(outline, descriptor);
        // Built step by step instead of through compute(), because pi has to be added to the
        // rotation before that rotation is taken out of the coefficients.
        analysis::computeFourierCoefficients(outline.points, outline.count, outline.Position,
                                             outline.Length, turned.coefficients.data());
        turned.Rotation = 0;
        turned.computeRotation();
        turned.PolygonLength = outline.Length;
    }
    // The descriptor of the outline turned by a half turn: the same coefficients normalised
    // with the rotation grown by pi.
    turned.Rotation = util::truncInt32(std::int64_t{turned.Rotation} + util::PiQ15);
    // Taking out the rotation plus pi, instead of the rotation alone, flips the sign of the
    // coefficients other than order 0, since exp(-i pi) = -1.
    removeRotation(turned, turned.Rotation);
    turned.normalizeStartPoint();
    util::wrapAngle(turned.Rotation);

    // Outline and inner contours into the descriptor's orientation.
    const std::int32_t back = util::truncInt32(-std::int64_t{descriptor.Rotation});
    templ.Polygon.rotate(back);
    const std::int32_t sinCos = util::fixedSinCos(back);
    for (std::int32_t i = 0; i < templ.InnerContourCount; ++i) {
        analysis::Polygon& contour = templ.InnerContours[static_cast<std::size_t>(i)];
        contour.rotate(back);
        // The position is turned by the same angle as the outline, so the contour keeps its place
        // relative to it.
        contour.Position = turnPoint(contour.Position, sinCos);
    }

    const std::int32_t n = templ.InnerContourCount;
    // The steps below need at least one contour: with n = 0, the index n - 1 would fall outside
    // the array.
    if (n == 0) {
        return;
    }
    std::array<std::int32_t, Template::MaxInnerContours> angles{};
    for (std::int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const analysis::Polygon& contour = templ.InnerContours[k];
        const std::int64_t x = util::pointX(contour.Position);
        const std::int64_t y = util::pointY(contour.Position);
        templ.Length[k] = contour.Length;
        // The squares of Q14 coordinates carry 28 fraction bits. A contour at (0.75, 1.0), packed
        // as 12288 and 16384, has the squared sum 419430400, which is 1.5625, and so the distance
        // 1.25.
        templ.Distance[k] = util::truncInt32(util::lengthFromSquared(x * x + y * y, 28));
        angles[k] =
            util::fixedAtan2(util::pointY(contour.Position), util::pointX(contour.Position), 14);
    }
    // Each list is sorted by itself, so index k no longer means the same contour in Length,
    // Distance and InnerContours. The features thus do not depend on the order in which the
    // contours were found.
    std::sort(templ.Length.begin(), templ.Length.begin() + n);
    std::sort(templ.Distance.begin(), templ.Distance.begin() + n);
    std::stable_sort(angles.begin(), angles.begin() + n);
    templ.FirstInnerContourAngle = angles[0];
    // Sorted angles of 0.5, 1.5 and 3.0 give a first angle of 0.5 and the gaps 1.0 and 1.5; the
    // statement after the loop adds the gap from 3.0 round to 0.5. With one contour the loop is
    // skipped and that gap is taken from the angle to itself.
    for (std::int32_t j = 0; j + 1 < n; ++j) {
        templ.Angle[static_cast<std::size_t>(j)] = util::angleGap(
            angles[static_cast<std::size_t>(j)], angles[static_cast<std::size_t>(j + 1)]);
    }
    templ.Angle[static_cast<std::size_t>(n - 1)] =
        util::angleGap(angles[static_cast<std::size_t>(n - 1)], angles[0]);
}

} // namespace quorva::database
