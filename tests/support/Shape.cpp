/*
 * Builds polygon rings around the origin and answers geometric questions about them: containment,
 * filled area and bounding box. The methods share one ring list, in which the first entry counts
 * as the outline and later ones as holes. Factories produce a single ring, addHole appends more
 * and returns the shape so that calls chain, and placed leaves the source untouched.
 */
#include "tests/support/Shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quorva::test {

Shape Shape::rectangle(double width, double height)
{
    const double w = width / 2.0;
    const double h = height / 2.0;
    return Shape(Ring{{-w, -h}, {w, -h}, {w, h}, {-w, h}});
}

Shape Shape::regularPolygon(double radius, int sides)
{
    Ring ring;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * std::numbers::pi * i / sides;
        ring.push_back(Vec2{radius * std::cos(a), radius * std::sin(a)});
    }
    return Shape(ring);
}

Shape Shape::disc(double radius, int sides)
{
    return regularPolygon(radius, sides);
}

Shape& Shape::addHole(const Ring& hole)
{
    m_rings.push_back(hole);
    return *this;
}

Shape& Shape::addHole(const Shape& hole)
{
    for (const Ring& ring : hole.rings()) {
        m_rings.push_back(ring);
    }
    return *this;
}

Shape Shape::placed(double angle, Vec2 offset) const
{
    Shape out;
    for (const Ring& ring : m_rings) {
        out.m_rings.push_back(transformed(ring, angle, offset));
    }
    return out;
}

bool Shape::contains(Vec2 p) const
{
    bool inside = false;
    for (const Ring& ring : m_rings) {
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Vec2& a = ring[i];
            const Vec2& b = ring[j];
            // The edge counts when it crosses the horizontal line through p to the right of p.
            // Horizontal edges fail the first test, so the division never sees a zero height.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

double Shape::area() const
{
    double sum = 0.0;
    for (std::size_t i = 0; i < m_rings.size(); ++i) {
        const double a = std::abs(signedArea(m_rings[i]));
        // The absolute value makes ring direction irrelevant: a 4 by 4 outline with a 2 by 2 hole
        // gives 16 - 4 = 12.
        sum += i == 0 ? a : -a;
    }
    return sum;
}

void Shape::bounds(double& minX, double& minY, double& maxX, double& maxY) const
{
    // A shape without points keeps these inverted infinities.
    minX = minY = std::numeric_limits<double>::infinity();
    maxX = maxY = -std::numeric_limits<double>::infinity();
    for (const Ring& ring : m_rings) {
        for (const Vec2& p : ring) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
}

} // namespace quorva::test
