// Speed of the fixed-point routines that the extractor, the Fourier descriptors, the database
// and the divider call per point or per coefficient. The last line compares the packed sine and
// cosine with the standard library's double sin and cos.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "vision/util/FixedPoint.h"

namespace {

using namespace quorva::util;

// Angles in Q15 radians over four turns, in an order the branch predictor cannot learn.
std::vector<std::int32_t> radianAngles()
{
    // The size is a power of two because the benchmarks step through the table with (i + 1) &
    // 4095; another size needs another mask.
    std::vector<std::int32_t> angles(4096);
    std::uint32_t x = 12345;
    for (auto& a : angles) {
        x = x * 1664525u + 1013904223u;
        // The remainder covers four turns from zero; subtracting two centres it, so the angles run
        // from minus two turns to just below plus two.
        a = static_cast<std::int32_t>(x % (4u * TwoPiQ15)) - 2 * TwoPiQ15;
    }
    return angles;
}

void BM_FixedSin(benchmark::State& state)
{
    std::int32_t a = -32768;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixedSin(static_cast<std::int16_t>(a)));
        // Walks through every 16-bit input in order. The counter is 32 bits wide, so the step from
        // 32767 back to -32768 is explicit.
        a = a == 32767 ? -32768 : a + 1;
    }
}
BENCHMARK(BM_FixedSin);

void BM_FixedSinCosPi(benchmark::State& state)
{
    std::int32_t a = -32768;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixedSinCosPi(static_cast<std::int16_t>(a)));
        a = a == 32767 ? -32768 : a + 1;
    }
}
BENCHMARK(BM_FixedSinCosPi);

void BM_FixedSinCos(benchmark::State& state)
{
    const auto angles = radianAngles();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixedSinCos(angles[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_FixedSinCos);

void BM_StdSinCos(benchmark::State& state)
{
    const auto angles = radianAngles();
    std::size_t i = 0;
    for (auto _ : state) {
        const double t = angles[i] / 32768.0;
        benchmark::DoNotOptimize(std::sin(t));
        benchmark::DoNotOptimize(std::cos(t));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_StdSinCos);

void BM_WrapAngle(benchmark::State& state)
{
    const auto angles = radianAngles();
    std::size_t i = 0;
    for (auto _ : state) {
        // Tripling stretches the table to six turns either way, so many inputs lie far outside a
        // single turn.
        std::int32_t t = angles[i] * 3;
        wrapAngle(t);
        benchmark::DoNotOptimize(t);
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_WrapAngle);

void BM_LengthFromSquared(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    std::int64_t v = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lengthFromSquared(v, bits));
        v = (v * 2862933555777941757LL + 3037000493LL) & 0x3FFFFFFFFFFFFFLL;
    }
}
BENCHMARK(BM_LengthFromSquared)->Arg(28)->Arg(30)->Arg(56);

void BM_FixedAtan2(benchmark::State& state)
{
    const auto angles = radianAngles();
    std::size_t i = 0;
    for (auto _ : state) {
        // The sine and cosine come from a real angle, so the pair lies near the unit circle. This
        // call is inside the timed loop: compare with BM_FixedSinCos to judge the arctangent
        // alone.
        const std::int32_t packed = fixedSinCos(angles[i]);
        benchmark::DoNotOptimize(fixedAtan2(packedSin(packed), packedCos(packed), 15));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_FixedAtan2);

void BM_MulComplexUnit(benchmark::State& state)
{
    const auto angles = radianAngles();
    std::vector<std::int32_t> units;
    // The factors are computed beforehand to keep fixedSinCos out of the measured time.
    for (const auto a : angles) {
        units.push_back(fixedSinCos(a));
    }
    std::int32_t c = packComplex(12000, -7000);
    std::size_t i = 0;
    for (auto _ : state) {
        // Each product is an input of the next, so the calls cannot overlap and the figure is
        // closer to latency than to throughput. Setting one bit keeps the operand from ever being
        // zero.
        c = mulComplexUnit(c | 0x1000, units[i]);
        benchmark::DoNotOptimize(c);
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_MulComplexUnit);

void BM_ToQ15(benchmark::State& state)
{
    double x = -1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(toQ15(x));
        // Sweeps from -1 in about two million steps. The reset comes after the call, so one value
        // just above 1 is also converted in each sweep.
        x = x > 1.0 ? -1.0 : x + 1e-6;
    }
}
BENCHMARK(BM_ToQ15);

// Nanoseconds per call of one routine over the angle table, for the closing ratio.
template <typename F> double nanosPerCall(F f)
{
    const auto angles = radianAngles();
    constexpr std::int32_t Rounds = 2000;
    std::int64_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::int32_t r = 0; r < Rounds; ++r) {
        for (const auto a : angles) {
            sink += f(a);
        }
    }
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sink);
    return std::chrono::duration<double, std::nano>(stop - start).count() /
           (static_cast<double>(Rounds) * static_cast<double>(angles.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double fixed = nanosPerCall([](std::int32_t a) { return fixedSinCos(a); });
    const double standard = nanosPerCall([](std::int32_t a) {
        const double t = a / 32768.0;
        // Scaling to Q15 makes both results count in the sum; the conversions are part of the
        // standard library's time.
        return static_cast<std::int64_t>(std::sin(t) * 32768.0) +
               static_cast<std::int64_t>(std::cos(t) * 32768.0);
    });
    // Below 1 the fixed-point version is faster: 2 ns against 10 ns prints 0.200. The figure is
    // measured separately from the registered benchmarks, so a benchmark filter does not affect
    // it.
    std::printf("ratio fixedSinCos / std::sin+std::cos: %.3f\n", fixed / standard);
    return 0;
}
