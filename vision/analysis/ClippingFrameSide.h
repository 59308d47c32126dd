#pragma once

#include <cstdint>

namespace quorva::analysis {

// One side of the clipping frame: its distance from the image edge (Q14) and whether an outline
// that reaches it is marked clipped.
struct ClippingFrameSide {
    std::int16_t Size = 819; // 0.05
    bool Active = true;
};

} // namespace quorva::analysis
