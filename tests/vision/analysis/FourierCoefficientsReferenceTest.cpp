// computeFourierCoefficients against the plain form of its sums (one order at a time, one
// hardware division per quotient), bit for bit, over many outlines: the fast form regroups the
// orders and replaces divisions, and must not change a single coefficient.

#include "vision/analysis/FourierCoefficients.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vision/analysis/Limits.h"
#include "vision/analysis/Polygon.h"
#include "vision/util/FixedPoint.h"

namespace quorva::analysis {
namespace {

using util::packPoint;
using util::pointX;
using util::pointY;
using util::truncInt16;

std::int64_t mulWrap(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// The sums written out: for each order, for each edge with a length, the phase from the arc
// length, the turned edge vector at both ends and the division by the order's weight times the
// edge length.
std::array<PackedComplex, CoefficientCount> reference(const std::vector<PackedPoint>& points,
                                                      PackedPoint position, std::int32_t length)
{
    std::array<PackedComplex, CoefficientCount> c{};
    c[MaxOrder] = util::packComplex(truncInt16(2 * std::int32_t{pointX(position)}),
                                    truncInt16(2 * std::int32_t{pointY(position)}));
    const auto count = static_cast<std::int32_t>(points.size());
    if (length == 0 || count < 2) {
        return c;
    }
    const std::int64_t L = length;
    for (std::int32_t m = -MaxOrder; m <= MaxOrder; ++m) {
        if (m == 0) {
            continue;
        }
        const std::int32_t weight = truncInt16(79 * m * m);
        std::int64_t re = 0;
        std::int64_t im = 0;
        std::int64_t arc = 0;
        std::int64_t phaseCos = 32767;
        std::int64_t phaseSin = 0;
        for (std::int32_t k = 0; k + 1 < count; ++k) {
            const std::int64_t vx = (pointX(points[k + 1]) - pointX(points[k])) * 16384;
            const std::int64_t vy = (pointY(points[k + 1]) - pointY(points[k])) * 16384;
            const std::int64_t l = util::lengthFromSquared(vx * vx + vy * vy, 56) >> 41;
            if (l == 0) {
                continue;
            }
            arc += l;
            const std::int32_t turns = util::truncInt32(-2 * m * arc);
            const std::int16_t angle = truncInt16(std::int64_t{turns} * 32768 / L);
            const std::int32_t q = util::fixedSinCosPi(angle);
            const std::int64_t qCos = util::packedCos(q);
            const std::int64_t qSin = util::packedSin(q);
            const std::int64_t den = 2 * std::int64_t{weight * truncInt16(l >> 2)};
            if (den != 0) {
                const std::int64_t aRe = phaseCos * 32768 * vx - phaseSin * 32768 * vy;
                const std::int64_t aIm = phaseCos * 32768 * vy + phaseSin * 32768 * vx;
                const std::int64_t bRe = qCos * 32768 * vx - qSin * 32768 * vy;
                const std::int64_t bIm = qCos * 32768 * vy + qSin * 32768 * vx;
                const std::int64_t dRe = ((bRe >> 28) >> 1) - ((aRe >> 28) >> 1);
                const std::int64_t dIm = ((bIm >> 28) >> 1) - ((aIm >> 28) >> 1);
                re += (mulWrap(dRe, L) / den) >> 1;
                im += (mulWrap(dIm, L) / den) >> 1;
            }
            phaseCos = qCos;
            phaseSin = qSin;
        }
        c[static_cast<std::size_t>(m + MaxOrder)] =
            util::packComplex(truncInt16(re >> 13), truncInt16(im >> 13));
    }
    return c;
}

void expectSameAsReference(const std::vector<PackedPoint>& points, PackedPoint position,
                           std::int32_t length)
{
    std::array<PackedComplex, CoefficientCount> fast{};
    computeFourierCoefficients(points.data(), static_cast<std::int32_t>(points.size()), position,
                               length, fast.data());
    const auto expected = reference(points, position, length);
    for (std::size_t i = 0; i < fast.size(); ++i) {
        ASSERT_EQ(fast[i], expected[i]) << "order " << static_cast<int>(i) - MaxOrder;
    }
}

// Closed outlines as the analyzer makes them (vertices relative to the length-weighted centre,
// their own length), of every kind of edge: the few long edges of a part, many short ones of a
// round part, repeated vertices (edges without length), edges too short for the divisor, more
// edges than one block of the fast form, and outlines up to the whole coordinate range.
TEST(FourierCoefficientsReferenceTest, OutlinesGiveTheReferenceCoefficients)
{
    struct Row {
        const char* name;
        int vertices;
        int spread;      // largest coordinate, Q14
        int repeatEvery; // every n-th vertex repeats the previous one (0: never)
        int outlines;
    };
    const Row rows[] = {
        {"triangles", 3, 3000, 0, 300},          {"parts", 8, 4000, 0, 300},
        {"round parts", 60, 2500, 0, 150},       {"tiny steps", 40, 6, 0, 150},
        {"repeated vertices", 30, 3000, 3, 150}, {"beyond one block", 300, 5000, 0, 40},
        {"whole range", 12, 16000, 0, 300},      {"single pixels", 5, 1, 2, 150},
    };
    std::mt19937 random(20240611);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::uniform_int_distribution<int> coordinate(-row.spread, row.spread);
        for (int n = 0; n < row.outlines; ++n) {
            std::vector<PackedPoint> points;
            for (int v = 0; v < row.vertices; ++v) {
                if (row.repeatEvery > 0 && v > 0 && v % row.repeatEvery == 0) {
                    points.push_back(points.back());
                } else {
                    points.push_back(packPoint(static_cast<std::int16_t>(coordinate(random)),
                                               static_cast<std::int16_t>(coordinate(random))));
                }
            }
            points.push_back(points.front());
            Polygon polygon;
            polygon.borrow(points.data(), static_cast<std::int32_t>(points.size()));
            polygon.update();
            SCOPED_TRACE("outline " + std::to_string(n));
            expectSameAsReference(points, polygon.Position, polygon.Length);
        }
    }
}

// Lengths that do not belong to the points (read from a damaged record): negative, tiny and
// huge lengths take the slow paths of the fast form and must still agree.
TEST(FourierCoefficientsReferenceTest, ForeignLengthsGiveTheReferenceCoefficients)
{
    const std::int32_t lengths[] = {1, 7, -1, -30000, 2147483647, -2147483647 - 1, 123456789};
    std::mt19937 random(77);
    std::uniform_int_distribution<int> coordinate(-16384, 16383);
    for (const std::int32_t length : lengths) {
        SCOPED_TRACE("length " + std::to_string(length));
        for (int n = 0; n < 50; ++n) {
            std::vector<PackedPoint> points;
            for (int v = 0; v < 10; ++v) {
                points.push_back(packPoint(static_cast<std::int16_t>(coordinate(random)),
                                           static_cast<std::int16_t>(coordinate(random))));
            }
            points.push_back(points.front());
            expectSameAsReference(points, points[3], length);
        }
    }
}

} // namespace
} // namespace quorva::analysis
