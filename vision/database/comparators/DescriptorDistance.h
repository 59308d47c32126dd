#pragma once

#include <cstdint>

#include "vision/analysis/FourierDescriptor.h"

namespace quorva::database::comparators {

// Squared distance of two Fourier descriptors, Q30: the sum over the 14 coefficients of order
// -7..7 except 0 of dre^2 + dim^2. The differences are taken in 32 bits and the squares summed
// in 64 bits, so large outlines cannot wrap into false matches; the sum saturates at
// 2147483647. O(14).
std::int32_t descriptorDistance(const analysis::FourierDescriptor& object,
                                const analysis::FourierDescriptor& templ);

} // namespace quorva::database::comparators
