#include "vision/util/FixedPoint.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace quorva::util {
namespace {

constexpr double Pi = std::numbers::pi;

// Largest error of the sine approximation over all 65536 arguments, in Q15 steps (measured: 40.8).
constexpr double SinTolerancePiUnits = 41.0;
// With the angle in radians the truncating conversion to units of pi adds up to pi steps
// (measured: 43.6). The reference takes 102944 as pi, as the conversion does.
constexpr double SinToleranceRadians = 44.0;

TEST(FixedPointTest, ConversionsTruncateAfterAddingOneHalf)
{
    struct Row {
        double x;
        std::int16_t q14;
        std::int32_t q15;
        std::int32_t q30;
    };
    const std::array<Row, 9> rows{{
        {0.0, 0, 0, 0},
        {0.5, 8192, 16384, 536870912},
        {-0.5, -8191, -16383, -536870911}, // trunc(-16383.5) is -16383, not -16384
        {1.0, 16384, 32768, 1073741824},
        {-1.0, -16383, -32767, -1073741823},
        {0.05, 819, 1638, 53687091},
        {-0.00003, 0, 0, -32211},
        {1.0 / 3.0, 5461, 10923, 357913941},
        {1.99, 32604, 65208, 2136746230},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(toQ14(row.x), row.q14);
        EXPECT_EQ(toQ15(row.x), row.q15);
        EXPECT_EQ(toQ30(row.x), row.q30);
    }
}

TEST(FixedPointTest, ConversionsSaturateOutOfRangeValues)
{
    EXPECT_EQ(toQ14(2.0), 32767);
    EXPECT_EQ(toQ14(-3.0), -32768);
    EXPECT_EQ(toQ30(2.0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(toQ30(-2.0), -2147483647); // trunc(-2^31 + 0.5)
    EXPECT_EQ(toQ30(-5.0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(toQ15(1e300), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(toQ15(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(toQ14(std::numeric_limits<double>::infinity()), 32767);
}

TEST(FixedPointTest, ConversionsBackAreExact)
{
    EXPECT_EQ(fromQ14(-16384), -1.0);
    EXPECT_EQ(fromQ15(1), std::ldexp(1.0, -15));
    EXPECT_EQ(fromQ28(Q28One), 1.0);
    EXPECT_EQ(fromQ30(-536870912), -0.5);
    EXPECT_EQ(toFloat(3, 2), 0.75f);
    EXPECT_EQ(toFloat(-(std::int64_t{1} << 40), 56), -std::ldexp(1.0f, -16));
    // Adding one half before truncating toward zero moves every negative value up by one step.
    for (std::int32_t v = -32768; v <= 32767; ++v) {
        ASSERT_EQ(toQ15(fromQ15(v)), v < 0 ? v + 1 : v) << v;
    }
}

TEST(FixedPointTest, PackingKeepsXLowAndYHigh)
{
    EXPECT_EQ(packPoint(-1, 1), 0x0001FFFF);
    EXPECT_EQ(static_cast<std::uint32_t>(packPoint(0, -1)), 0xFFFF0000u);
    EXPECT_EQ(packPoint(0, 0), ZeroPoint);
    const std::array<std::int16_t, 6> values{0, 1, -1, 16384, -32768, 32767};
    for (const std::int16_t x : values) {
        for (const std::int16_t y : values) {
            const std::int32_t p = packPoint(x, y);
            EXPECT_EQ(pointX(p), x);
            EXPECT_EQ(pointY(p), y);
            EXPECT_EQ(complexReal(packComplex(x, y)), x);
            EXPECT_EQ(complexImag(packComplex(x, y)), y);
        }
    }
}

TEST(FixedPointTest, SineBitExactValues)
{
    struct Row {
        std::int16_t angle;
        std::int16_t sine;
    };
    // Hand-computed with the routine's integer steps; the negative rows differ from the positive
    // ones because the shifts round toward minus infinity.
    const std::array<Row, 8> rows{{
        {16384, 32767},
        {0, 0},
        {-16384, -32768},
        {-32768, 0},
        {8192, 23193},
        {-8192, -23194},
        {-1, -4},
        {16383, 32765},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        EXPECT_EQ(fixedSin(row.angle), row.sine);
    }
}

TEST(FixedPointTest, SineAndCosineFollowDoubleReferenceOverEveryArgument)
{
    double worstSin = 0.0;
    double worstCos = 0.0;
    for (std::int32_t a = -32768; a <= 32767; ++a) {
        const auto angle = static_cast<std::int16_t>(a);
        const double radians = a * Pi / 32768.0;
        const std::int32_t packed = fixedSinCosPi(angle);
        ASSERT_EQ(packedSin(packed), fixedSin(angle)) << a;
        worstSin = std::max(worstSin, std::fabs(packedSin(packed) - 32768.0 * std::sin(radians)));
        worstCos = std::max(worstCos, std::fabs(packedCos(packed) - 32768.0 * std::cos(radians)));
        // The cosine is the sine a quarter turn on, mirrored above pi/2.
        const std::int16_t cosine =
            a < 16384 ? fixedSin(static_cast<std::int16_t>(a + 16384))
                      : static_cast<std::int16_t>(-fixedSin(static_cast<std::int16_t>(a - 16384)));
        ASSERT_EQ(packedCos(packed), cosine) << a;
    }
    EXPECT_LE(worstSin, SinTolerancePiUnits);
    EXPECT_LE(worstCos, SinTolerancePiUnits);
}

TEST(FixedPointTest, SineIsOddExceptForTheFloorOfTheShifts)
{
    for (std::int32_t a = 1; a <= 32767; ++a) {
        const std::int32_t pos = fixedSin(static_cast<std::int16_t>(a));
        const std::int32_t neg = fixedSin(static_cast<std::int16_t>(-a));
        ASSERT_LE(std::abs(pos + neg), 3) << a;
    }
}

TEST(FixedPointTest, SinCosOfRadiansFollowsDoubleReferenceOverFourTurns)
{
    double worstSin = 0.0;
    double worstCos = 0.0;
    for (std::int64_t t = -4 * std::int64_t{TwoPiQ15}; t <= 4 * std::int64_t{TwoPiQ15}; ++t) {
        const std::int32_t packed = fixedSinCos(static_cast<std::int32_t>(t));
        const double radians = static_cast<double>(t) * Pi / PiQ15; // 102944 stands for pi
        worstSin = std::max(worstSin, std::fabs(packedSin(packed) - 32768.0 * std::sin(radians)));
        worstCos = std::max(worstCos, std::fabs(packedCos(packed) - 32768.0 * std::cos(radians)));
    }
    EXPECT_LE(worstSin, SinToleranceRadians);
    EXPECT_LE(worstCos, SinToleranceRadians);
}

TEST(FixedPointTest, SinCosOfRadiansAtTheEdges)
{
    struct Row {
        const char* name;
        std::int32_t angle;
        std::int16_t sine;
        std::int16_t cosine;
    };
    const std::array<Row, 7> rows{{
        {"zero", 0, 0, 32767},
        {"pi", PiQ15, 0, -32768},
        {"minus pi", -PiQ15, 0, -32768},
        {"two pi wraps to just below zero", TwoPiQ15, -4, 32765},
        {"half pi", 51472, 32767, 0},
        {"largest int32", std::numeric_limits<std::int32_t>::max(), 0, 0},
        {"smallest int32", std::numeric_limits<std::int32_t>::min(), 0, 0},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::int32_t packed = fixedSinCos(row.angle);
        if (row.angle == std::numeric_limits<std::int32_t>::max() ||
            row.angle == std::numeric_limits<std::int32_t>::min()) {
            // No overflow: the 64-bit conversion and the wrap give the value of the wrapped angle.
            const double radians = static_cast<double>(row.angle) * Pi / PiQ15;
            EXPECT_NEAR(packedSin(packed), 32768.0 * std::sin(radians), SinToleranceRadians);
            EXPECT_NEAR(packedCos(packed), 32768.0 * std::cos(radians), SinToleranceRadians);
            continue;
        }
        EXPECT_EQ(packedSin(packed), row.sine);
        EXPECT_EQ(packedCos(packed), row.cosine);
    }
}

TEST(FixedPointTest, RadiansToPiUnitsWrapsIntoOneTurn)
{
    for (std::int64_t t = -3 * std::int64_t{TwoPiQ15}; t <= 3 * std::int64_t{TwoPiQ15}; t += 13) {
        std::int64_t d = t * 32768 / PiQ15;
        while (d >= 32768) {
            d -= 65536;
        }
        while (d < -32768) {
            d += 65536;
        }
        ASSERT_EQ(radiansToPiUnits(static_cast<std::int32_t>(t)), d) << t;
    }
}

// The loops as the wrap is defined, for comparison.
std::int64_t wrapByLoops(std::int64_t t)
{
    while (t < -PiQ15) {
        t += TwoPiQ15;
    }
    while (t > PiQ15) {
        t -= TwoPiQ15;
    }
    return t;
}

TEST(FixedPointTest, WrapAngleKeepsBothBoundsAndMatchesTheLoops)
{
    struct Row {
        std::int32_t in;
        std::int32_t out;
    };
    const std::array<Row, 7> rows{{
        {PiQ15, PiQ15},
        {-PiQ15, -PiQ15},
        {PiQ15 + 1, PiQ15 + 1 - TwoPiQ15},
        {-PiQ15 - 1, -PiQ15 - 1 + TwoPiQ15},
        {0, 0},
        {TwoPiQ15, 0},
        {3 * TwoPiQ15 + 5, 5},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        std::int32_t angle = row.in;
        wrapAngle(angle);
        EXPECT_EQ(angle, row.out);
    }
    const std::array<std::int32_t, 4> extremes{
        std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max() - 7, std::numeric_limits<std::int32_t>::min() + 3};
    for (const std::int32_t t : extremes) {
        EXPECT_EQ(wrappedAngle(t), wrapByLoops(t)) << t;
    }
    for (std::int64_t t = -5 * std::int64_t{TwoPiQ15}; t <= 5 * std::int64_t{TwoPiQ15}; t += 7) {
        ASSERT_EQ(wrappedAngle(static_cast<std::int32_t>(t)), wrapByLoops(t)) << t;
    }
}

TEST(FixedPointTest, AngleGapGoesForwardRoundTheCircle)
{
    struct Row {
        std::int32_t from;
        std::int32_t to;
        std::int32_t gap;
    };
    const Row rows[] = {
        {0, 0, TwoPiQ15},                // equal angles: a whole turn
        {0, 51472, 51472},               // a quarter turn ahead
        {51472, 0, TwoPiQ15 - 51472},    // behind: the long way round
        {-102944, 102944, 1},            // -pi to pi: pi in Q15 is half a unit over
        {102944, -102944, TwoPiQ15 - 1}, // pi to -pi: never zero or negative
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        EXPECT_EQ(angleGap(row.from, row.to), row.gap);
        EXPECT_GT(angleGap(row.from, row.to), 0);
        EXPECT_LE(angleGap(row.from, row.to), TwoPiQ15);
    }
}

TEST(FixedPointTest, LengthFromSquaredExactValues)
{
    struct Row {
        std::int64_t squared;
        int bits;
        std::int64_t length;
    };
    const std::array<Row, 8> rows{{
        {0, 28, 0},
        {-5, 28, 0},
        {std::int64_t{1} << 28, 28, std::int64_t{1} << 28},
        {std::int64_t{9} << 28, 28, std::int64_t{3} << 28},
        {std::int64_t{2} << 28, 28, 379625062}, // the square root of 2 in Q28
        {std::int64_t{2} << 30, 30, 1518500250},
        {std::int64_t{1} << 56, 56, std::int64_t{1} << 56},
        {std::int64_t{1} << 54, 56, std::int64_t{1} << 55}, // sqrt(0.25) is 0.5
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.squared);
        EXPECT_EQ(lengthFromSquared(row.squared, row.bits), row.length);
    }
}

TEST(FixedPointTest, LengthOfQ14VectorsWithinHalfAStepOfHypot)
{
    // Squared Q14 values are Q28; the length is Q28 too and hypot(x, y) * 2^14 in steps.
    double worst = 0.0;
    for (std::int32_t x = -32768; x <= 32767; x += 61) {
        for (std::int32_t y = -32768; y <= 32767; y += 67) {
            const std::int64_t squared = std::int64_t{x} * x + std::int64_t{y} * y;
            const std::int64_t length = lengthFromSquared(squared, 28);
            const long double reference = std::sqrt(static_cast<long double>(squared)) * 16384.0L;
            worst = std::max(worst, static_cast<double>(std::fabs(length - reference)));
        }
    }
    EXPECT_LE(worst, 0.5 + 1e-6);
}

TEST(FixedPointTest, LengthOfQ28VectorsUsesFiftySixFractionBits)
{
    // The Fourier descriptors square Q28 edge vectors; the result shifted right by 41 is Q15.
    for (std::int64_t x = -(std::int64_t{1} << 30); x <= (std::int64_t{1} << 30);
         x += (std::int64_t{1} << 22) + 12345) {
        const std::int64_t y = x / 3;
        const std::int64_t squared = x * x + y * y;
        const std::int64_t length = lengthFromSquared(squared, 56);
        const double reference = std::hypot(static_cast<double>(x), static_cast<double>(y)) *
                                 std::ldexp(1.0, 28) / std::ldexp(1.0, 41);
        EXPECT_NEAR(static_cast<double>(length >> 41), reference, 1.0) << x;
    }
}

TEST(FixedPointTest, ArcTangentInQ15Radians)
{
    struct Row {
        std::int32_t y;
        std::int32_t x;
        std::int32_t angle;
    };
    const std::array<Row, 6> rows{{
        {0, 16384, 0},
        {16384, 0, 51472},
        {-16384, 0, -51471}, // truncation after + 0.5 on a negative value
        {0, -16384, 102944},
        {16384, 16384, 25736},
        {0, 0, 0},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.y << ", " << row.x);
        EXPECT_EQ(fixedAtan2(row.y, row.x, 14), row.angle);
    }
    double worst = 0.0;
    for (std::int32_t step = 0; step < 20000; ++step) {
        const double a = -Pi + step * (2.0 * Pi / 20000.0);
        const auto y = static_cast<std::int32_t>(std::lround(std::sin(a) * 1e6));
        const auto x = static_cast<std::int32_t>(std::lround(std::cos(a) * 1e6));
        const double reference = std::atan2(static_cast<double>(y), static_cast<double>(x));
        worst = std::max(worst, std::fabs(fixedAtan2(y, x, 15) - reference * 32768.0));
    }
    // Truncating after adding one half errs by up to 1.5 steps on negative angles; the float
    // atan2 adds far less.
    EXPECT_LE(worst, 1.5);
}

TEST(FixedPointTest, Q15ProductShiftsArithmetically)
{
    EXPECT_EQ(mulQ15(16384, 16384), 8192);
    EXPECT_EQ(mulQ15(-16384, 16384), -8192);
    EXPECT_EQ(mulQ15(-1, 1), -1); // floor, not truncation toward zero
    EXPECT_EQ(mulQ15(32768, 32768), 32768);
    EXPECT_EQ(mulQ15(PiQ15, PiQ15), 323409); // pi^2 in Q15, the product needs 64 bits
}

TEST(FixedPointTest, ComplexTimesUnitVector)
{
    // (0.5 + 0i) turned by a quarter turn.
    const std::int32_t quarter = fixedSinCosPi(16384);
    EXPECT_EQ(packedSin(quarter), 32767);
    EXPECT_EQ(packedCos(quarter), 0);
    const std::int32_t turned = mulComplexUnit(packComplex(16384, 0), quarter);
    EXPECT_EQ(complexReal(turned), 0);
    EXPECT_EQ(complexImag(turned), 16383);

    // The parts are truncated to int16 after a 64-bit sum that would overflow int32.
    const std::int32_t extreme = mulComplexUnit(-32768, -32768, -32768, -32768);
    EXPECT_EQ(complexReal(extreme), 0);
    EXPECT_EQ(complexImag(extreme), 0); // 2^31 >> 15 is 65536, whose low 16 bits are 0

    // Against double complex products for unit vectors of many angles.
    for (std::int32_t a = -32768; a <= 32767; a += 257) {
        const std::int32_t unit = fixedSinCosPi(static_cast<std::int16_t>(a));
        const double c = packedCos(unit);
        const double s = packedSin(unit);
        const std::int16_t re = 12000;
        const std::int16_t im = -7000;
        const std::int32_t product = mulComplexUnit(packComplex(re, im), unit);
        EXPECT_NEAR(complexReal(product), (re * c - im * s) / 32768.0, 1.0) << a;
        EXPECT_NEAR(complexImag(product), (re * s + im * c) / 32768.0, 1.0) << a;
    }
}

} // namespace
} // namespace quorva::util
