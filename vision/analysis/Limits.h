#pragma once

#include <cstdint>

namespace quorva::analysis {

// Fixed capacities of a frame; readers of frames and templates bound their counts by these.
inline constexpr std::int32_t MaxObjects = 25;        // objects of one frame
inline constexpr std::int32_t MaxInnerContours = 100; // inner contours of one object
inline constexpr std::int32_t PointPoolSize = 1024;   // outline points of one frame
inline constexpr std::int32_t CoefficientCount = 15;  // Fourier coefficients, orders -7..7
inline constexpr std::int32_t MaxOrder = 7;           // highest order; index MaxOrder is order 0

} // namespace quorva::analysis
