#pragma once

#include <cstdint>

namespace dolvane::windows::settings::camera {

// The camera record keeps hue in 192 steps per turn, step 0 lying 60 degrees (32 steps) past
// the usual hue origin, and saturation and value in 0 to 255; the colour editor shows degrees and
// percent. Every conversion back saturates instead of wrapping.

// ((hue + 160) mod 192) x 1.875 degrees.
double hueToDegrees(std::uint8_t hue);
// degrees x 8/15 + 32, halves rounded up, then taken modulo 192 into 0..191 (also for negative
// degrees).
std::uint8_t degreesToHue(double degrees);
// value x 100 / 255 percent.
double eightBitToPercent(std::uint8_t value);
// percent x 2.55, halves rounded up, kept to 0..255 (100.2 % gives 255, -1 % gives 0).
std::uint8_t percentToEightBit(double percent);

} // namespace dolvane::windows::settings::camera
