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

} // namespace quorva::analysis
