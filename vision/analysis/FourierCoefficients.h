#pragma once

#include <cstdint>

#include "vision/analysis/PackedPoint.h"

namespace quorva::analysis {

// Fourier coefficients of orders -7..7 (index m + 7, packed Q15) of the closed outline given by
// count vertices relative to position (packed Q14) with length (Q15):
//   c[m] = L / (4 pi^2 m^2) * sum_k (exp(-2 pi i m T[k+1] / L) - exp(-2 pi i m T[k] / L)) v[k] /
//   l[k]
// over the edges k with non-zero length l[k] and arc length T[k] at their start, and
// c[0] = twice position (the position in Q15). Edges whose denominator vanishes at the working
// precision are skipped. For a length of 0 every coefficient but order 0 is 0. O(15 * count).
void computeFourierCoefficients(const PackedPoint* points, std::int32_t count, PackedPoint position,
                                std::int32_t length, PackedComplex* coefficients);

} // namespace quorva::analysis
