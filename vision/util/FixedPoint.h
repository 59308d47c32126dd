#pragma once

#include <cstdint>

// Fixed-point formats of the recognition pipeline, all two's complement:
//   Q14  (int16)  image points, 1.0 = half the image width (y is divided by half the width too)
//   Q15  (int32 or int16) angles in radians, lengths, Fourier coefficients, unit factors
//   Q15 units of pi (int16)  sine arguments: [-32768, 32767] is [-pi, pi)
//   Q21, Q28, Q30 (int32)    world positions, squared Q14 values, limits and Q15 products
// A point is packed into 32 bits with x in the low and y in the high 16 bits; a complex number
// the same way with the real part low. Nothing here shifts a negative value left or relies on
// signed overflow: products are widened first and narrowing is an explicit modular cast.
namespace quorva::util {

// Format units and the system's named values.
inline constexpr std::int32_t Q14One = 16384;
inline constexpr std::int32_t Q15One = 32768;
inline constexpr std::int32_t Q15Half = 16384; // 0.5 in Q15
inline constexpr std::int32_t Q15Max = 32767;  // largest Q15 value below 1.0, "1.0" of int16
inline constexpr std::int32_t Q21One = 2097152;
inline constexpr std::int32_t Q28One = 268435456;
inline constexpr std::int32_t Q30One = 1073741824;
inline constexpr std::int32_t HalfPiUnits = 16384; // pi/2 in Q15 units of pi
inline constexpr std::int32_t PiUnits = 32768;     // pi in Q15 units of pi
inline constexpr std::int32_t TwoPiUnits = 65536;  // a full turn in Q15 units of pi
inline constexpr std::int32_t PiQ15 = 102944;      // pi in Q15 radians
inline constexpr std::int32_t TwoPiQ15 = 205887;   // 2*pi in Q15 radians
inline constexpr std::int32_t Int32Max = 2147483647;

// Zero values of the formats.
inline constexpr std::int32_t ZeroInt32 = 0;
inline constexpr std::int16_t ZeroInt16 = 0;
inline constexpr std::int32_t ZeroPoint = 0;   // packed point (0, 0)
inline constexpr std::int32_t ZeroComplex = 0; // packed complex 0 + 0i

// --- Conversions from floating point -----------------------------------------------------------
// Each is truncation toward zero of x * 2^n + 0.5. Values beyond the target type saturate at its
// limits and NaN gives 0, so no out-of-range float-to-integer conversion can happen.

// double -> Q14 int16.
std::int16_t toQ14(double x);
// double -> Q15 int32 (toQ15(-0.5) is -16383).
std::int32_t toQ15(double x);
// double -> Q30 int32.
std::int32_t toQ30(double x);

// --- Conversions to floating point (exact: multiply by 2^-n) ------------------------------------

inline constexpr double fromQ14(std::int32_t v)
{
    return static_cast<double>(v) / 16384.0;
}
inline constexpr double fromQ15(std::int32_t v)
{
    return static_cast<double>(v) / 32768.0;
}
inline constexpr double fromQ28(std::int32_t v)
{
    return static_cast<double>(v) / 268435456.0;
}
inline constexpr double fromQ30(std::int32_t v)
{
    return static_cast<double>(v) / 1073741824.0;
}
// Value with fractionBits fraction bits (0..62) as single-precision float, as arc tangents take.
float toFloat(std::int64_t v, int fractionBits);

// --- Narrowing, shifts and packing -------------------------------------------------------------

// Low 16 bits as int16 (modular, well defined).
inline constexpr std::int16_t truncInt16(std::int64_t v)
{
    return static_cast<std::int16_t>(v);
}
// Low 32 bits as int32 (modular, well defined).
inline constexpr std::int32_t truncInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(v);
}
// Arithmetic right shift (rounds toward minus infinity).
inline constexpr std::int64_t shiftRight(std::int64_t v, int bits)
{
    return v >> bits;
}
// v * 2^bits without shifting a negative value; the caller keeps the result within int64.
inline constexpr std::int64_t shiftLeft(std::int64_t v, int bits)
{
    return v * (std::int64_t{1} << bits);
}

// Packs two int16 into 32 bits: low part in bits 0..15, high part in bits 16..31.
inline constexpr std::int32_t packHalves(std::int16_t low, std::int16_t high)
{
    const std::uint32_t bits =
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16) |
        static_cast<std::uint32_t>(static_cast<std::uint16_t>(low));
    return static_cast<std::int32_t>(bits);
}
inline constexpr std::int16_t lowHalf(std::int32_t packed)
{
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(packed)));
}
inline constexpr std::int16_t highHalf(std::int32_t packed)
{
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(packed) >> 16));
}

// Packed point: x low, y high (Q14 for image points, Q15 for grip points).
inline constexpr std::int32_t packPoint(std::int16_t x, std::int16_t y)
{
    return packHalves(x, y);
}
inline constexpr std::int16_t pointX(std::int32_t point)
{
    return lowHalf(point);
}
inline constexpr std::int16_t pointY(std::int32_t point)
{
    return highHalf(point);
}

// Packed complex number: real low, imaginary high (Q15).
inline constexpr std::int32_t packComplex(std::int16_t re, std::int16_t im)
{
    return packHalves(re, im);
}
inline constexpr std::int16_t complexReal(std::int32_t c)
{
    return lowHalf(c);
}
inline constexpr std::int16_t complexImag(std::int32_t c)
{
    return highHalf(c);
}

// Packed sine and cosine as the sine routines return them: cosine low, sine high (Q15). Read as
// a packed complex number this is the unit vector cos + i sin.
inline constexpr std::int16_t packedSin(std::int32_t sinCos)
{
    return highHalf(sinCos);
}
inline constexpr std::int16_t packedCos(std::int32_t sinCos)
{
    return lowHalf(sinCos);
}

// --- Products ------------------------------------------------------------------------------------

// Q15 x Q15 -> Q15: 64-bit product shifted right by 15 (arithmetic), narrowed to int32.
inline constexpr std::int32_t mulQ15(std::int32_t a, std::int32_t b)
{
    return truncInt32(shiftRight(static_cast<std::int64_t>(a) * b, 15));
}

// (a + ib) times the unit vector (c + is), all Q15: ((a*c - b*s) >> 15, (a*s + b*c) >> 15), each
// part truncated to int16. Also turns a packed point (x, y) by the angle of (c, s).
inline constexpr std::int32_t mulComplexUnit(std::int16_t a, std::int16_t b, std::int16_t c,
                                             std::int16_t s)
{
    const std::int64_t re = static_cast<std::int64_t>(a) * c - static_cast<std::int64_t>(b) * s;
    const std::int64_t im = static_cast<std::int64_t>(a) * s + static_cast<std::int64_t>(b) * c;
    return packComplex(truncInt16(shiftRight(re, 15)), truncInt16(shiftRight(im, 15)));
}

// Packed complex (real low) times a packed unit vector as returned by fixedSinCos (cosine low,
// sine high).
inline constexpr std::int32_t mulComplexUnit(std::int32_t complex, std::int32_t unit)
{
    return mulComplexUnit(complexReal(complex), complexImag(complex), packedCos(unit),
                          packedSin(unit));
}

// --- Sine and cosine -----------------------------------------------------------------------------

// Sine of an angle in Q15 units of pi ([-32768, 32767] is [-pi, pi)), result Q15 int16.
// A parabola sharpened by one correction term; fixedSin(16384) is 32767. Error at most 0.00125 (41
// in Q15). Inline: the descriptor loops call it for every edge and order.
inline constexpr std::int16_t fixedSin(std::int16_t angle)
{
    if (angle == HalfPiUnits) {
        return static_cast<std::int16_t>(Q15Max);
    }
    // Every step is the int16 arithmetic of the routine, done in int32 and narrowed explicitly.
    const std::int32_t a = angle;
    const std::int32_t m = a < 0 ? -a : a;                             // 0..32768
    const std::int32_t f = truncInt16(shiftRight((32768 - m) * 4, 3)); // (32768 - m) / 2
    const std::int32_t y = truncInt16(shiftRight(a * f, 12));          // 4x(1 - |x|) in Q15
    const std::int32_t absY = y < 0 ? -y : y;
    const std::int32_t z = truncInt16(shiftRight(absY * y, 15)); // y|y|
    const std::int32_t d = truncInt16(z - y);
    return truncInt16(y + shiftRight(d * 7373, 15)); // 7373 = 0.225 in Q15
}

// Sine and cosine of an angle in Q15 units of pi, packed: sine high, cosine low (Q15).
inline constexpr std::int32_t fixedSinCosPi(std::int16_t angle)
{
    const std::int16_t s = fixedSin(angle);
    const std::int32_t a = angle;
    const std::int16_t c =
        a < HalfPiUnits
            ? fixedSin(truncInt16(a + HalfPiUnits))
            : truncInt16(-static_cast<std::int32_t>(fixedSin(truncInt16(a - HalfPiUnits))));
    return packHalves(c, s);
}

// Sine and cosine of an angle in Q15 radians (any int32), packed as fixedSinCosPi. The angle is
// converted to units of pi (64-bit product, division toward zero) and wrapped into [-pi, pi).
std::int32_t fixedSinCos(std::int32_t angle);

// Converts Q15 radians to Q15 units of pi wrapped into [-32768, 32767], as fixedSinCos does.
std::int16_t radiansToPiUnits(std::int32_t angle);

// Wraps an angle in Q15 radians into [-102944, 102944] in place: adds 2*pi (205887) while it is
// below -pi, then subtracts it while it is above pi. Both bounds stay as they are.
void wrapAngle(std::int32_t& angle);
// The same, returning the wrapped angle.
std::int32_t wrappedAngle(std::int32_t angle);

// Gap (Q15 radians) from the angle `from` to the next angle `to` going round the circle:
// to - from + 2*pi reduced into (0, 2*pi]; equal angles give a whole turn. O(1) for angles
// within a few turns.
std::int32_t angleGap(std::int32_t from, std::int32_t to);

// --- Square root and arc tangent ---------------------------------------------------------------

// Length from a squared length: squared holds L^2 with fractionBits (0..62) fraction bits; the
// result is L with the same fraction bits, trunc(sqrt(squared * 2^-k) * 2^k + 0.5) in double
// precision. Used with k = 28 (squared Q14), 30 (squared Q15) and 56 (squared Q28). A negative
// input gives 0.
std::int64_t lengthFromSquared(std::int64_t squared, int fractionBits);

// Arc tangent of y / x (both with fractionBits fraction bits) in Q15 radians, in (-pi, pi]:
// atan2 on the single-precision floats y * 2^-k and x * 2^-k, converted with toQ15.
std::int32_t fixedAtan2(std::int32_t y, std::int32_t x, int fractionBits);
// The same on floats already converted.
std::int32_t fixedAtan2(float y, float x);

} // namespace quorva::util
