#pragma once

#include <array>
#include <cstdint>

namespace quorva::analysis {

// Radial lens correction: one coefficient k per image quadrant (Q30), applied to a point p as
// p * (1 + k * |p|^2). K1[0] is the quadrant x > 0, y <= 0 (Q1), K1[1] x <= 0, y <= 0 (Q2),
// K1[2] x <= 0, y > 0 (Q3), K1[3] x > 0, y > 0 (Q4).
struct LensCorrection {
    std::array<std::int32_t, 4> K1{};
};

// Correction factor 1 + k * r^2 in Q14, before it is narrowed to 16 bits, for a coefficient
// (Q30) and a squared radius (Q28). O(1).
std::int64_t lensGain(std::int32_t coefficient, std::int64_t radiusSquared);

// Largest squared radius (Q28) that a point of a width x height image reaches: its corner, x at
// 1.0 and y at the aspect ratio. Without a size (either <= 0), the corner of a square image.
std::int64_t maxLensRadiusSquared(std::int32_t imageWidth, std::int32_t imageHeight);

// Whether the correction factor of the coefficient stays inside the 16-bit range everywhere in
// a width x height image (see maxLensRadiusSquared for a missing size). The factor is monotonic
// in r^2, so its extremes lie at the centre (1.0) and at the corner. This is the bound the
// analyzer refuses a configuration by; clients test their values with it before sending.
bool lensCoefficientInRange(std::int32_t coefficient, std::int32_t imageWidth,
                            std::int32_t imageHeight);
// All four coefficients in range.
bool lensCorrectionInRange(const LensCorrection& params, std::int32_t imageWidth,
                           std::int32_t imageHeight);

} // namespace quorva::analysis
