#pragma once

#include <cstdint>

#include "vision/util/FixedPoint.h"

namespace quorva::analysis {

// An image point packed into 32 bits: x in the low and y in the high 16 bits, each a signed Q14
// value (1.0 is half the image width). This is the layout of every outline on the wire and in
// files; build and take apart with quorva::util::packPoint, pointX and pointY.
using PackedPoint = std::int32_t;

// A complex Fourier coefficient packed the same way: real part low, imaginary part high, Q15.
// Build and take apart with quorva::util::packComplex, complexReal and complexImag.
using PackedComplex = std::int32_t;

} // namespace quorva::analysis
