#pragma once

#include <array>
#include <cstdint>

#include "vision/database/Matching.h"

namespace quorva::database {

// The matchings of one frame: slot i belongs to object i of the frame.
struct Matchings {
    static constexpr std::int16_t MaxMatchings = 25;

    std::int64_t ElapsedTime = 0; // microseconds
    std::array<database::Matching, MaxMatchings> Matching{};
    std::int16_t count = 0;

    Matchings() = default;

    // Resets all slots to their defaults, then copies the time, the count and the used slots.
    Matchings(const Matchings& other) : ElapsedTime(other.ElapsedTime) { copyUsed(other); }

    // Copies the time, the count and the used slots; the slots beyond the count keep their values.
    Matchings& operator=(const Matchings& other)
    {
        if (this != &other) {
            ElapsedTime = other.ElapsedTime;
            copyUsed(other);
        }
        return *this;
    }

private:
    // A count outside 0..25 is clamped so a damaged record never indexes past the slots.
    void copyUsed(const Matchings& other)
    {
        count = other.count < 0 ? 0 : (other.count > MaxMatchings ? MaxMatchings : other.count);
        for (std::int16_t i = 0; i < count; ++i) {
            Matching[static_cast<std::size_t>(i)] = other.Matching[static_cast<std::size_t>(i)];
        }
    }
};

} // namespace quorva::database
