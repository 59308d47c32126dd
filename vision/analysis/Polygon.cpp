/*
 * Keeps an outline's vertices together with the length, centre and bounding box derived from them.
 * update() expects absolute vertices and leaves them relative to Position, the state that rotate()
 * and contains() work on; a second update() would take the shifted coordinates as absolute and
 * lose the real Position. update() and measure() share one accumulator of edge sums. The vertices
 * sit either in m_owned or in caller memory, and points is the access path for both.
 */
#include "vision/analysis/Polygon.h"

#include <algorithm>

#include "vision/Exception.h"
#include "vision/util/FixedPoint.h"

namespace quorva::analysis {

using util::packPoint;
using util::pointX;
using util::pointY;
using util::truncInt16;

namespace {

// The length sums shared by update() and measure(): Length (Q15) and twice the length-weighted
// centre times the length (Q15 * Q15 >> 15) per axis.
struct LengthSums {
    std::int64_t length = 0;
    std::int64_t sx = 0;
    std::int64_t sy = 0;

    void addEdge(PackedPoint from, PackedPoint to)
    {
        // Doubling turns Q14 coordinates into Q15. x1 + x0 is twice the edge's midpoint, and
        // weighting it by l makes long edges count more than short ones. An edge from (0, 0) to
        // (16384, 0) with l = 32768 adds 32768 to both sx and length.
        const std::int64_t x0 = 2 * std::int64_t{pointX(from)};
        const std::int64_t y0 = 2 * std::int64_t{pointY(from)};
        const std::int64_t x1 = 2 * std::int64_t{pointX(to)};
        const std::int64_t y1 = 2 * std::int64_t{pointY(to)};
        const std::int64_t ex = x1 - x0;
        const std::int64_t ey = y1 - y0;
        const std::int64_t l = util::lengthFromSquared(ex * ex + ey * ey, 30) >> 15;
        sx += ((x1 + x0) * l) >> 15;
        sy += ((y1 + y0) * l) >> 15;
        length += l;
    }

    // Needs a non-zero length, which both callers test first. The 2 in the divisor undoes the
    // doubled midpoints and >> 1 returns from Q15 to Q14: sx = 32768 with length = 32768 gives cx
    // = 16384 and a packed x of 8192, the middle of an edge from 0 to 16384.
    PackedPoint centre() const
    {
        const std::int64_t cx = sx * 32768 / (2 * length);
        const std::int64_t cy = sy * 32768 / (2 * length);
        return packPoint(truncInt16(cx >> 1), truncInt16(cy >> 1));
    }
};

} // namespace

Polygon::Polygon(std::int32_t count)
{
    allocate(count);
}

Polygon::Polygon(const Polygon& other)
{
    copyFrom(other);
}

Polygon& Polygon::operator=(const Polygon& other)
{
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

Polygon::Polygon(Polygon&& other) noexcept
    : Position(other.Position), Length(other.Length), Left(other.Left), Top(other.Top),
      Right(other.Right), Bottom(other.Bottom), points(other.points), count(other.count),
      m_owned(std::move(other.m_owned)), m_capacity(other.m_capacity)
{
    // The heap buffer itself does not move, so the pointer taken over stays valid. The source must
    // drop its own, or it would still reach vertices it no longer owns.
    other.points = nullptr;
    other.count = 0;
    other.m_capacity = 0;
}

Polygon& Polygon::operator=(Polygon&& other) noexcept
{
    if (this != &other) {
        Position = other.Position;
        Length = other.Length;
        Left = other.Left;
        Top = other.Top;
        Right = other.Right;
        Bottom = other.Bottom;
        points = other.points;
        count = other.count;
        m_owned = std::move(other.m_owned);
        m_capacity = other.m_capacity;
        other.points = nullptr;
        other.count = 0;
        other.m_capacity = 0;
    }
    return *this;
}

void Polygon::copyFrom(const Polygon& other)
{
    Position = other.Position;
    Length = other.Length;
    Left = other.Left;
    Top = other.Top;
    Right = other.Right;
    Bottom = other.Bottom;
    const std::int32_t n = std::max(other.count, 0);
    // A borrowing target has no buffer, so it gets one and the borrowed memory is not overwritten.
    // Even n = 0 allocates then, which leaves owns() true for a copy of an empty polygon.
    if (n > m_capacity || m_owned == nullptr) {
        m_owned = std::make_unique<PackedPoint[]>(static_cast<std::size_t>(n));
        m_capacity = n;
    }
    if (n > 0) {
        std::copy(other.points, other.points + n, m_owned.get());
    }
    points = m_owned.get();
    count = n;
}

void Polygon::allocate(std::int32_t n)
{
    if (n < 0) {
        throw Exception("A polygon cannot have a negative number of points.");
    }
    if (n > m_capacity || m_owned == nullptr) {
        m_owned = std::make_unique<PackedPoint[]>(static_cast<std::size_t>(n));
        m_capacity = n;
    } else {
        // make_unique zeroes a new buffer, but a reused one still holds old vertices.
        std::fill(m_owned.get(), m_owned.get() + n, PackedPoint{0});
    }
    points = m_owned.get();
    count = n;
}

void Polygon::borrow(PackedPoint* borrowed, std::int32_t n)
{
    // The old buffer is freed first, so borrowed must not point into it. Position, Length and the
    // box stay as they were.
    m_owned.reset();
    m_capacity = 0;
    points = borrowed;
    count = n;
}

void Polygon::update()
{
    Length = 0;
    if (count <= 0 || points == nullptr) {
        Left = Top = Right = Bottom = 0;
        return;
    }
    Left = Right = pointX(points[0]);
    Top = Bottom = pointY(points[0]);
    LengthSums sums;
    for (std::int32_t i = 1; i < count; ++i) {
        sums.addEdge(points[i - 1], points[i]);
        const std::int16_t x = pointX(points[i]);
        const std::int16_t y = pointY(points[i]);
        // Left <= Right holds from the first vertex on, so a value below Left cannot also exceed
        // Right.
        if (x < Left) {
            Left = x;
        } else if (x > Right) {
            Right = x;
        }
        if (y < Top) {
            Top = y;
        } else if (y > Bottom) {
            Bottom = y;
        }
    }
    Length = util::truncInt32(sums.length);
    // An outline without length (a single pixel) is placed at its only point, so that it never
    // keeps the position of whatever the polygon held before.
    Position = Length != 0 ? sums.centre() : points[0];
    const std::int16_t px = pointX(Position);
    const std::int16_t py = pointY(Position);
    Left = truncInt16(Left - px);
    Right = truncInt16(Right - px);
    Top = truncInt16(Top - py);
    Bottom = truncInt16(Bottom - py);
    for (std::int32_t i = 0; i < count; ++i) {
        points[i] =
            packPoint(truncInt16(pointX(points[i]) - px), truncInt16(pointY(points[i]) - py));
    }
}

void Polygon::rotate(std::int32_t angle)
{
    if (count <= 0 || points == nullptr) {
        return;
    }
    const std::int32_t unit = util::fixedSinCos(angle);
    for (std::int32_t i = 0; i < count; ++i) {
        points[i] = util::mulComplexUnit(points[i], unit);
    }
    // The box is axis-parallel, so turning its corners would not give the box of the turned
    // vertices; it is rebuilt from them.
    Left = Right = pointX(points[0]);
    Top = Bottom = pointY(points[0]);
    for (std::int32_t i = 1; i < count; ++i) {
        Left = std::min(Left, pointX(points[i]));
        Right = std::max(Right, pointX(points[i]));
        Top = std::min(Top, pointY(points[i]));
        Bottom = std::max(Bottom, pointY(points[i]));
    }
}

void Polygon::measure(const PackedPoint* pts, std::int32_t n, std::int32_t& length,
                      PackedPoint& centre)
{
    LengthSums sums;
    for (std::int32_t i = 1; i < n; ++i) {
        sums.addEdge(pts[i - 1], pts[i]);
    }
    length = util::truncInt32(sums.length);
    centre = sums.length != 0 ? sums.centre() : PackedPoint{0};
}

bool Polygon::contains(PackedPoint point) const
{
    if (count < 2 || points == nullptr) {
        return false;
    }
    const std::int16_t px = pointX(point);
    const std::int16_t py = pointY(point);
    const std::int16_t ox = pointX(Position);
    const std::int16_t oy = pointY(Position);
    if (px < truncInt16(ox + Left) || px > truncInt16(ox + Right) || py < truncInt16(oy + Top) ||
        py > truncInt16(oy + Bottom)) {
        return false;
    }
    // Counts edges that cross the point's height at or left of it, +1 for rising y and -1 for
    // falling. In a square (0, 0), (100, 0), (100, 100), (0, 100) with Position 0, the point (50,
    // 50) counts just the falling edge at x = 0, so winding is -1: inside.
    std::int32_t winding = 0;
    const auto crossEdge = [&](PackedPoint from, PackedPoint to) {
        const std::int32_t x0 = truncInt16(ox + pointX(from));
        const std::int32_t y0 = truncInt16(oy + pointY(from));
        const std::int32_t x1 = truncInt16(ox + pointX(to));
        const std::int32_t y1 = truncInt16(oy + pointY(to));
        if (y1 - y0 < 5 && y0 - y1 < 5) {
            return; // flat edges never count
        }
        const bool rising = y1 >= y0;
        const std::int32_t yMin = rising ? y0 : y1;
        const std::int32_t yMax = rising ? y1 : y0;
        const std::int32_t xAtMin = rising ? x0 : x1;
        const std::int32_t xAtMax = rising ? x1 : x0;
        // The half-open range lets a vertex shared by two rising edges count once, not twice. The
        // flat-edge test has already made yMax - yMin at least 5, so the division below cannot be
        // by zero.
        if (py < yMin || py >= yMax) {
            return;
        }
        // 64-bit product: coordinates of outlines read from outside may span the whole range.
        const std::int16_t xCross =
            truncInt16(xAtMin + std::int64_t{py - yMin} * (xAtMax - xAtMin) / (yMax - yMin));
        if (px >= xCross) {
            winding += rising ? 1 : -1;
        }
    };
    for (std::int32_t j = 1; j < count; ++j) {
        crossEdge(points[j - 1], points[j]);
    }
    // A closed outline already ends on its first vertex; for others this adds the missing edge.
    if (points[count - 1] != points[0]) {
        crossEdge(points[count - 1], points[0]);
    }
    return winding != 0;
}

} // namespace quorva::analysis
