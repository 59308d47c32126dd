/*
 * Evaluates the lens correction factor in integer arithmetic and checks that it fits 16 bits,
 * testing each coefficient once at the image corner.
 */
#include "vision/analysis/LensCorrection.h"

#include <algorithm>
#include <limits>

namespace quorva::analysis {

std::int64_t lensGain(std::int32_t coefficient, std::int64_t radiusSquared)
{
    const std::int64_t k = coefficient >> 2; // Q28
    const std::int64_t f = (radiusSquared * k) >> 28;
    // Q28 becomes Q14 and 16384 adds the 1.0: a coefficient of 0.25 at squared radius 1.0 gives
    // 4096 + 16384 = 20480, or 1.25.
    return (f >> 14) + 16384;
}

std::int64_t maxLensRadiusSquared(std::int32_t imageWidth, std::int32_t imageHeight)
{
    if (imageWidth <= 0 || imageHeight <= 0) {
        return 2 * std::int64_t{16384} * 16384;
    }
    // Half the width is added to round to nearest; 640 x 480 gives 12288, or 0.75.
    const std::int64_t aspect = (std::int64_t{16384} * imageHeight + imageWidth / 2) / imageWidth;
    return std::int64_t{16384} * 16384 + aspect * aspect;
}

bool lensCoefficientInRange(std::int32_t coefficient, std::int32_t imageWidth,
                            std::int32_t imageHeight)
{
    const std::int64_t gain = lensGain(coefficient, maxLensRadiusSquared(imageWidth, imageHeight));
    // In a square image a coefficient of 0.5 gives 32768 and is just refused.
    return gain >= std::numeric_limits<std::int16_t>::min() &&
           gain <= std::numeric_limits<std::int16_t>::max();
}

bool lensCorrectionInRange(const LensCorrection& params, std::int32_t imageWidth,
                           std::int32_t imageHeight)
{
    return std::all_of(params.K1.begin(), params.K1.end(), [&](std::int32_t coefficient) {
        return lensCoefficientInRange(coefficient, imageWidth, imageHeight);
    });
}

} // namespace quorva::analysis
