/*
 * Converts hue, saturation and value between the bytes of the camera record and the degrees and
 * percent shown to the user.
 */
#include "configclient/windows/settings/camera/HsvUnits.h"

#include <algorithm>
#include <cmath>

#include "configclient/windows/settings/LengthScale.h"

namespace dolvane::windows::settings::camera {

namespace {
constexpr int HueSteps = 192;
} // namespace

double hueToDegrees(std::uint8_t hue)
{
    // Adding 160 equals subtracting 32 on the circle without going negative: step 32 gives 0
    // degrees and step 0 gives 300.
    return ((hue + 160) % HueSteps) * 1.875;
}

std::uint8_t degreesToHue(double degrees)
{
    // Large degrees saturate first; the modulo then stays within int.
    const std::int32_t steps = LengthScale::saturate(std::floor(degrees * 8.0 / 15.0 + 32.0 + 0.5));
    // The remainder of a negative number is negative in C++, hence the second modulo: -90 degrees
    // gives -16 steps, stored as 176.
    return static_cast<std::uint8_t>(((steps % HueSteps) + HueSteps) % HueSteps);
}

double eightBitToPercent(std::uint8_t value)
{
    return value * 100.0 / 255.0;
}

std::uint8_t percentToEightBit(double percent)
{
    const std::int32_t value = LengthScale::saturate(std::floor(percent * 2.55 + 0.5));
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

} // namespace dolvane::windows::settings::camera
