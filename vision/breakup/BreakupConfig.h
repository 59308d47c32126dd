#pragma once

#include <cstdint>

namespace quorva::breakup {

// Settings of the polygon divider.
struct BreakupConfig {
    // Default MaxCutLength: toQ30(0.05).
    static constexpr std::int32_t DefaultMaxCutLength = 53687091;

    bool Enabled = false;
    // Longest chord the divider cuts, Q30 in image units (1.0 is half the image width).
    std::int32_t MaxCutLength = DefaultMaxCutLength;

    friend bool operator==(const BreakupConfig&, const BreakupConfig&) = default;
};

} // namespace quorva::breakup
