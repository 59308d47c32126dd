#pragma once

#include <cstdint>

namespace dolvane::tasks::painting {

// Length of a vector of two Q15 values, as a Q30 value: sqrt(x*x + y*y) rounded to nearest.
// The squares are summed unsigned in 64 bits, so no pair of int32 overflows. Applied to the first
// column of the database transform's combined matrix, the result times 2^-30 is the number of
// millimetres per image unit. O(1).
std::int64_t fixedPointVectorLength(std::int32_t x, std::int32_t y);

} // namespace dolvane::tasks::painting

namespace dolvane {
using tasks::painting::fixedPointVectorLength;
} // namespace dolvane
