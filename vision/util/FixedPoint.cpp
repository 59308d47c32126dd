#include "vision/util/FixedPoint.h"

#include <bit>
#include <cmath>
#include <limits>

namespace quorva::util {

namespace {

// trunc(x * scale + 0.5) saturated to [lo, hi]; NaN gives 0. The comparisons happen in double
// before any conversion, so the conversion itself is always in range.
std::int64_t roundToFixed(double x, double scale, std::int64_t lo, std::int64_t hi)
{
    const double v = std::trunc(x * scale + 0.5);
    if (std::isnan(v)) {
        return 0;
    }
    if (v <= static_cast<double>(lo)) {
        return lo;
    }
    if (v >= static_cast<double>(hi)) {
        return hi;
    }
    return static_cast<std::int64_t>(v);
}

// 2^e for -1022 <= e <= 1023, built from its bits (exact, and cheaper than a libm call).
double powerOfTwo(int e)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + e) << 52);
}

// Floor modulo for a positive modulus.
std::int64_t floorMod(std::int64_t v, std::int64_t m)
{
    const std::int64_t r = v % m;
    return r < 0 ? r + m : r;
}

} // namespace

std::int16_t toQ14(double x)
{
    return static_cast<std::int16_t>(roundToFixed(x, 16384.0,
                                                  std::numeric_limits<std::int16_t>::min(),
                                                  std::numeric_limits<std::int16_t>::max()));
}

std::int32_t toQ15(double x)
{
    return static_cast<std::int32_t>(roundToFixed(x, 32768.0,
                                                  std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

std::int32_t toQ30(double x)
{
    return static_cast<std::int32_t>(roundToFixed(x, 1073741824.0,
                                                  std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

float toFloat(std::int64_t v, int fractionBits)
{
    return static_cast<float>(static_cast<double>(static_cast<float>(v)) *
                              powerOfTwo(-fractionBits));
}

std::int16_t radiansToPiUnits(std::int32_t angle)
{
    // C++ division truncates toward zero, as the conversion requires.
    const std::int64_t d = static_cast<std::int64_t>(angle) * 32768 / PiQ15;
    // Same result as subtracting 65536 while d >= 32768 and adding it while d < -32768.
    return truncInt16(floorMod(d + 32768, TwoPiUnits) - 32768);
}

std::int32_t fixedSinCos(std::int32_t angle)
{
    return fixedSinCosPi(radiansToPiUnits(angle));
}

void wrapAngle(std::int32_t& angle)
{
    // Whole turns at once, equal to the add and subtract loops.
    std::int64_t t = angle;
    if (t < -PiQ15) {
        const std::int64_t turns = (-PiQ15 - t + TwoPiQ15 - 1) / TwoPiQ15;
        t += turns * TwoPiQ15;
    }
    if (t > PiQ15) {
        const std::int64_t turns = (t - PiQ15 + TwoPiQ15 - 1) / TwoPiQ15;
        t -= turns * TwoPiQ15;
    }
    angle = static_cast<std::int32_t>(t);
}

std::int32_t wrappedAngle(std::int32_t angle)
{
    wrapAngle(angle);
    return angle;
}

std::int32_t angleGap(std::int32_t from, std::int32_t to)
{
    std::int64_t gap = std::int64_t{to} - from + TwoPiQ15;
    while (gap > TwoPiQ15) {
        gap -= TwoPiQ15;
    }
    // pi and -pi are both valid wrapped angles and one unit further apart than a turn.
    while (gap <= 0) {
        gap += TwoPiQ15;
    }
    return static_cast<std::int32_t>(gap);
}

std::int64_t lengthFromSquared(std::int64_t squared, int fractionBits)
{
    if (squared <= 0) {
        return 0;
    }
    const double v = static_cast<double>(squared) * powerOfTwo(-fractionBits);
    return static_cast<std::int64_t>(std::sqrt(v) * powerOfTwo(fractionBits) + 0.5);
}

std::int32_t fixedAtan2(std::int32_t y, std::int32_t x, int fractionBits)
{
    return fixedAtan2(toFloat(y, fractionBits), toFloat(x, fractionBits));
}

std::int32_t fixedAtan2(float y, float x)
{
    return toQ15(static_cast<double>(std::atan2(y, x)));
}

} // namespace quorva::util
