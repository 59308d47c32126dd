#include "vision/analysis/FourierCoefficients.h"

#include <array>

#include "vision/analysis/Limits.h"
#include "vision/util/FixedPoint.h"

namespace quorva::analysis {

using util::complexImag;
using util::complexReal;
using util::pointX;
using util::pointY;
using util::truncInt16;

Complex64 multiplyComplex64(std::int64_t aRe, std::int64_t aIm, std::int64_t bRe, std::int64_t bIm)
{
    return Complex64{aRe * bRe - aIm * bIm, aRe * bIm + aIm * bRe};
}

namespace {

// Product modulo 2^64: the plain product for every outline of int16 points with its own length;
// a length that does not belong to the points cannot make it overflow.
inline std::int64_t mulWrap(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Edges are taken in blocks so that their vectors and lengths are computed once for all orders
// without a buffer that grows with the outline.
constexpr std::int32_t EdgeBlock = 128;

// Running state of one order's sum over the edges.
struct OrderSum {
    std::int64_t re = 0;
    std::int64_t im = 0;
    std::int64_t arc = 0;          // T, Q15
    std::int16_t phaseCos = 32767; // P, the phase at the start of the edge, Q15
    std::int16_t phaseSin = 0;
};

} // namespace

void computeFourierCoefficients(const PackedPoint* points, std::int32_t count, PackedPoint position,
                                std::int32_t length, PackedComplex* coefficients)
{
    for (std::int32_t i = 0; i < CoefficientCount; ++i) {
        coefficients[i] = 0;
    }
    coefficients[MaxOrder] = util::packComplex(truncInt16(2 * std::int32_t{pointX(position)}),
                                               truncInt16(2 * std::int32_t{pointY(position)}));
    if (length == 0 || count < 2 || points == nullptr) {
        return;
    }
    const std::int64_t L = length;

    std::array<OrderSum, CoefficientCount> sums{};
    std::array<std::int32_t, EdgeBlock> vx{};
    std::array<std::int32_t, EdgeBlock> vy{};
    std::array<std::int64_t, EdgeBlock> edgeLength{};

    const std::int32_t edges = count - 1;
    for (std::int32_t first = 0; first < edges; first += EdgeBlock) {
        const std::int32_t n = edges - first < EdgeBlock ? edges - first : EdgeBlock;
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t k = first + j;
            // Edge vector in Q28 and its length in Q15.
            vx[j] = (pointX(points[k + 1]) - pointX(points[k])) * 16384;
            vy[j] = (pointY(points[k + 1]) - pointY(points[k])) * 16384;
            const std::int64_t sq = std::int64_t{vx[j]} * vx[j] + std::int64_t{vy[j]} * vy[j];
            edgeLength[j] = util::lengthFromSquared(sq, 56) >> 41;
        }
        for (std::int32_t m = -MaxOrder; m <= MaxOrder; ++m) {
            if (m == 0) {
                continue;
            }
            OrderSum& s = sums[static_cast<std::size_t>(m + MaxOrder)];
            const std::int32_t weight = truncInt16(79 * m * m); // 79 stands for 8 pi^2
            for (std::int32_t j = 0; j < n; ++j) {
                const std::int64_t l = edgeLength[j];
                if (l == 0) {
                    continue;
                }
                s.arc += l;
                // -2 pi m T / L in Q15 units of pi; the int16 narrowing wraps it into [-pi, pi).
                const std::int32_t turns = util::truncInt32(-2 * m * s.arc);
                const std::int16_t angle = truncInt16(std::int64_t{turns} * 32768 / L);
                const std::int32_t q = util::fixedSinCosPi(angle);
                const std::int64_t qCos = util::packedCos(q);
                const std::int64_t qSin = util::packedSin(q);
                const std::int64_t den = 2 * std::int64_t{weight * truncInt16(l >> 2)};
                if (den != 0) {
                    const Complex64 a =
                        multiplyComplex64(std::int64_t{s.phaseCos} * 32768,
                                          std::int64_t{s.phaseSin} * 32768, vx[j], vy[j]);
                    const Complex64 b = multiplyComplex64(qCos * 32768, qSin * 32768, vx[j], vy[j]);
                    const std::int64_t dRe = ((b.re >> 28) >> 1) - ((a.re >> 28) >> 1);
                    const std::int64_t dIm = ((b.im >> 28) >> 1) - ((a.im >> 28) >> 1);
                    s.re += (mulWrap(dRe, L) / den) >> 1;
                    s.im += (mulWrap(dIm, L) / den) >> 1;
                }
                // A sub-pixel edge whose denominator vanishes adds nothing, but the phase
                // still moves on so that the following edges keep their arc length.
                s.phaseCos = static_cast<std::int16_t>(qCos);
                s.phaseSin = static_cast<std::int16_t>(qSin);
            }
        }
    }
    for (std::int32_t m = -MaxOrder; m <= MaxOrder; ++m) {
        if (m == 0) {
            continue;
        }
        const OrderSum& s = sums[static_cast<std::size_t>(m + MaxOrder)];
        coefficients[m + MaxOrder] =
            util::packComplex(truncInt16(s.re >> 13), truncInt16(s.im >> 13));
    }
}

} // namespace quorva::analysis
