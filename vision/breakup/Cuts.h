#pragma once

#include <array>
#include <cstdint>

#include "vision/breakup/Cut.h"

namespace quorva::breakup {

// The cuts the polygon divider made in one frame, and the time the search took.
struct Cuts {
    static constexpr std::int16_t MaxCuts = 25;

    std::int64_t ElapsedTime = 0; // microseconds
    std::array<breakup::Cut, MaxCuts> Cut{};
    std::int16_t Count = 0;

    Cuts() = default;
    Cuts(const Cuts& other) { *this = other; }

    // Copies the time, the count and the used cuts; slots beyond the count keep their values.
    // A count outside 0..25 is clamped so a damaged record never indexes past the array.
    Cuts& operator=(const Cuts& other)
    {
        if (this != &other) {
            ElapsedTime = other.ElapsedTime;
            Count = other.Count < 0 ? 0 : (other.Count > MaxCuts ? MaxCuts : other.Count);
            for (std::int16_t i = 0; i < Count; ++i) {
                Cut[static_cast<std::size_t>(i)] = other.Cut[static_cast<std::size_t>(i)];
            }
        }
        return *this;
    }
};

} // namespace quorva::breakup
