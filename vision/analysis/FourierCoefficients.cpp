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

namespace {

// Product modulo 2^64: the plain product for every outline of int16 points with its own length;
// a length that does not belong to the points cannot make it overflow.
inline std::int64_t mulWrap(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Edges are taken in blocks so that what they give every order (vector, arc length, divisor
// term) is computed once for all orders without a buffer that grows with the outline.
constexpr std::int32_t EdgeBlock = 128;

// Running state of one order's sum over the edges.
struct OrderSum {
    std::int64_t re = 0;
    std::int64_t im = 0;
    std::int64_t phaseCos = 32767; // P, the phase at the start of the edge, Q15
    std::int64_t phaseSin = 0;

    // Adds the edge (vector vx, vy in Q28) that ends at the phase q (packed Q15) with the
    // divisor den; den 0 adds nothing but still moves the phase on, so that the following
    // edges keep their arc length.
    void addEdge(std::int64_t vx, std::int64_t vy, std::int32_t q, std::int64_t den, std::int64_t L)
    {
        const std::int64_t qCos = util::packedCos(q);
        const std::int64_t qSin = util::packedSin(q);
        if (den != 0) {
            // The phase-turned edge vector at both ends; with the phases taken as Q30 the
            // products would be shifted by 29, which is the same as shifting these by 14.
            const std::int64_t aRe = (phaseCos * vx - phaseSin * vy) >> 14;
            const std::int64_t aIm = (phaseCos * vy + phaseSin * vx) >> 14;
            const std::int64_t bRe = (qCos * vx - qSin * vy) >> 14;
            const std::int64_t bIm = (qCos * vy + qSin * vx) >> 14;
            re += (mulWrap(bRe - aRe, L) / den) >> 1;
            im += (mulWrap(bIm - aIm, L) / den) >> 1;
        }
        phaseCos = qCos;
        phaseSin = qSin;
    }
};

// The edges of one block that have a length, in order.
struct EdgeBlockData {
    std::int32_t vx[EdgeBlock]; // edge vector, Q28
    std::int32_t vy[EdgeBlock];
    std::int64_t arc[EdgeBlock];     // T at the end of the edge, Q15
    std::int16_t quarter[EdgeBlock]; // the edge length >> 2, narrowed, the divisor's edge term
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
    EdgeBlockData block; // every entry read is written first
    const std::int32_t edges = count - 1;
    std::int64_t arc = 0;
    for (std::int32_t first = 0; first < edges;) {
        // Edges without length add nothing and leave the phases as they are: they are left out.
        std::int32_t n = 0;
        for (; first < edges && n < EdgeBlock; ++first) {
            // Edge vector in Q28 and its length in Q15.
            const std::int32_t vx = (pointX(points[first + 1]) - pointX(points[first])) * 16384;
            const std::int32_t vy = (pointY(points[first + 1]) - pointY(points[first])) * 16384;
            const std::int64_t sq = std::int64_t{vx} * vx + std::int64_t{vy} * vy;
            const std::int64_t l = util::lengthFromSquared(sq, 56) >> 41;
            if (l == 0) {
                continue;
            }
            arc += l;
            block.vx[n] = vx;
            block.vy[n] = vy;
            block.arc[n] = arc;
            block.quarter[n] = truncInt16(l >> 2);
            ++n;
        }
        // Orders m and -m together: they share the divisor, and their phase angles are
        // opposite, so one division gives both (C++ division truncates toward zero).
        for (std::int32_t m = 1; m <= MaxOrder; ++m) {
            OrderSum& plus = sums[static_cast<std::size_t>(MaxOrder + m)];
            OrderSum& minus = sums[static_cast<std::size_t>(MaxOrder - m)];
            const std::int32_t weight = truncInt16(79 * m * m); // 79 stands for 8 pi^2
            for (std::int32_t j = 0; j < n; ++j) {
                // -2 pi m T / L in Q15 units of pi; the int16 narrowing wraps it into [-pi, pi).
                const std::int64_t turnsPlus = util::truncInt32(-2 * m * block.arc[j]);
                const std::int64_t turnsMinus = util::truncInt32(2 * m * block.arc[j]);
                const std::int64_t anglePlus = turnsPlus * 32768 / L;
                const std::int64_t angleMinus =
                    turnsMinus == -turnsPlus ? -anglePlus : turnsMinus * 32768 / L;
                const std::int64_t den = 2 * std::int64_t{weight * block.quarter[j]};
                plus.addEdge(block.vx[j], block.vy[j], util::fixedSinCosPi(truncInt16(anglePlus)),
                             den, L);
                minus.addEdge(block.vx[j], block.vy[j], util::fixedSinCosPi(truncInt16(angleMinus)),
                              den, L);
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
