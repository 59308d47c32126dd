/*
 * Measures and moves closed rings of points. The edge loops pair each vertex with the next, and
 * the modulo leads the last back to the first. An empty ring has area and perimeter 0, centroid
 * (0, 0) and an infinite distance.
 */
#include "tests/support/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorva::test {

double signedArea(const Ring& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[(i + 1) % ring.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

double perimeter(const Ring& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[(i + 1) % ring.size()];
        sum += std::hypot(b.x - a.x, b.y - a.y);
    }
    return sum;
}

Vec2 perimeterCentroid(const Ring& ring)
{
    double length = 0.0;
    Vec2 c;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[(i + 1) % ring.size()];
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        // Each edge counts by its midpoint and length, so extra vertices along a straight edge do
        // not shift the result. A ring of zero length gives (0, 0), wherever its points lie.
        c.x += (a.x + b.x) / 2.0 * l;
        c.y += (a.y + b.y) / 2.0 * l;
        length += l;
    }
    if (length > 0.0) {
        c.x /= length;
        c.y /= length;
    }
    return c;
}

Ring transformed(const Ring& ring, double angle, Vec2 offset)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Ring out;
    out.reserve(ring.size());
    for (const Vec2& p : ring) {
        out.push_back(Vec2{p.x * c - p.y * s + offset.x, p.x * s + p.y * c + offset.y});
    }
    return out;
}

double distanceToRing(const Ring& ring, Vec2 p)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[(i + 1) % ring.size()];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        // t is the foot of the perpendicular along the edge, clamped to its ends. For the edge (0,
        // 0) to (10, 0) and p = (14, 3), t = 1.4 becomes 1 and the distance is 5. An edge without
        // length uses its start point.
        double t = len2 > 0.0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + t * ex - p.x, a.y + t * ey - p.y));
    }
    return best;
}

} // namespace quorva::test
