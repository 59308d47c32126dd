#pragma once

#include "vision/analysis/ClippingFrameSide.h"

namespace quorva::analysis {

// The four sides of the clipping frame, in the order they are stored.
struct ClippingFrameConfig {
    ClippingFrameSide Top;
    ClippingFrameSide Right;
    ClippingFrameSide Bottom;
    ClippingFrameSide Left;
};

} // namespace quorva::analysis
