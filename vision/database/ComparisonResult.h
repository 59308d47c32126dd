#pragma once

#include <cstdint>

namespace quorva::database {

// Outcome of comparing one frame object with one template.
struct ComparisonResult {
    std::int32_t error = 2147483647; // squared descriptor distance, Q30
    bool matched = false;
    std::int32_t rotationCorrection = 0; // Q15 radians, added to the object's rotation
};

} // namespace quorva::database
