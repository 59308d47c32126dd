#pragma once

#include <array>
#include <cstdint>

namespace quorva::database {

// Mapping of image coordinates to the robot's world coordinates. A matrix holds the six values
// a, b, c, d, e, f (in this order, which is also their order on the wire) of
//     x' = a*X + b*Y + e,    y' = c*X + d*Y + f,
// a..d being Q15 factors (32768 is 1.0) and e, f Q15 translations in world units. The database
// applies CombinedMatrix; the other fields are what the calibration composed it from.
struct Transform {
    using Matrix = std::array<std::int32_t, 6>;
    static constexpr Matrix Identity{32768, 0, 0, 32768, 0, 0};

    Matrix BaseMatrix = Identity;
    std::int32_t ScaleX = 32768; // Q15
    std::int32_t ScaleY = 32768; // Q15
    std::int32_t OffsetX = 0;    // Q15
    std::int32_t OffsetY = 0;    // Q15
    std::int32_t Rotation = 0;   // Q15 radians
    bool FlipAxes = false;
    bool RotateFirst = false;
    Matrix CombinedMatrix = Identity;

    friend bool operator==(const Transform&, const Transform&) = default;
};

} // namespace quorva::database
