#pragma once

#include "vision/analysis/FrameObject.h"

namespace quorva::analysis {

// Process-wide working object that the polygon divider copies an object into before it splits
// it. Used on the capture thread only.
inline FrameObject ScratchObject;

} // namespace quorva::analysis
