/*
 * Turns an outline's raw Fourier coefficients into a descriptor with orientation and start point
 * removed. The order of steps matters: the rotation is read from the raw orders -1 and +1, both
 * are then turned back by it, and the start point is normalised last from the turned order +1.
 * Order 0 is skipped by both turns and keeps the position.
 */
#include "vision/analysis/FourierDescriptor.h"

#include "vision/analysis/FourierCoefficients.h"
#include "vision/analysis/Polygon.h"
#include "vision/util/FixedPoint.h"

namespace quorva::analysis {

namespace {

std::int32_t argument(PackedComplex c)
{
    return util::fixedAtan2(static_cast<std::int32_t>(util::complexImag(c)),
                            static_cast<std::int32_t>(util::complexReal(c)), 15);
}

} // namespace

void FourierDescriptor::compute(const Polygon& polygon, FourierDescriptor& descriptor)
{
    computeFourierCoefficients(polygon.points, polygon.count, polygon.Position, polygon.Length,
                               descriptor.coefficients.data());
    descriptor.Rotation = 0;
    if (polygon.Length == 0) {
        descriptor.PolygonLength = 0;
        return;
    }
    descriptor.PolygonLength = polygon.Length;
    descriptor.computeRotation();
    const std::int32_t unit = util::fixedSinCos(-descriptor.Rotation);
    for (std::int32_t i = 0; i < CoefficientCount; ++i) {
        if (i != MaxOrder) {
            descriptor.coefficients[static_cast<std::size_t>(i)] =
                util::mulComplexUnit(descriptor.coefficients[static_cast<std::size_t>(i)], unit);
        }
    }
    descriptor.normalizeStartPoint();
}

void FourierDescriptor::computeRotation()
{
    // Summed in 64 bits because two arguments near pi, multiplied by 16384, exceed 32 bits.
    // Arguments of 0.5 and 1.5 give a rotation of 1.0.
    const std::int64_t sum =
        std::int64_t{argument(coefficients[MaxOrder - 1])} + argument(coefficients[MaxOrder + 1]);
    Rotation = util::truncInt32((sum * 16384) >> 15);
}

void FourierDescriptor::normalizeStartPoint()
{
    // Taken before the loop, which overwrites order +1 itself.
    const std::int32_t phi = argument(coefficients[MaxOrder + 1]);
    for (std::int32_t m = -MaxOrder; m <= MaxOrder; ++m) {
        if (m == 0) {
            continue;
        }
        auto& c = coefficients[static_cast<std::size_t>(m + MaxOrder)];
        // Order m turns by m times the angle: after a rotation of 1.0, arguments -0.5 and 0.5 at
        // orders -1 and +1 both become 0.
        c = util::mulComplexUnit(c, util::fixedSinCos(-m * phi));
    }
}

} // namespace quorva::analysis
