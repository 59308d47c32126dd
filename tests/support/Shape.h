#pragma once

#include <vector>

#include "tests/support/Geometry.h"

namespace quorva::test {

// A filled region in pixel coordinates: rings under the even-odd rule, so the first ring is the
// outline and rings inside it are holes. Built around the origin and then placed with
// placed(), the geometry stays available as ground truth.
class Shape {
public:
    Shape() = default;
    explicit Shape(Ring outline) { m_rings.push_back(std::move(outline)); }

    // Axis-parallel rectangle centred on the origin.
    static Shape rectangle(double width, double height);
    // Disc centred on the origin, as a regular polygon of many sides (error below 0.01 px for
    // radii up to 100 px).
    static Shape disc(double radius, int sides = 256);
    // Regular polygon centred on the origin with its first vertex on the positive x axis.
    static Shape regularPolygon(double radius, int sides);

    // Adds a hole (its outline ring) in the shape's own coordinates.
    Shape& addHole(const Ring& hole);
    Shape& addHole(const Shape& hole);

    // The shape turned by angle (radians, clockwise on screen) about the origin and moved.
    Shape placed(double angle, Vec2 offset) const;

    const std::vector<Ring>& rings() const { return m_rings; }
    const Ring& outline() const { return m_rings.front(); }

    // Even-odd inside test.
    bool contains(Vec2 p) const;
    // Filled area: outline minus holes.
    double area() const;
    // Bounding box of all rings.
    void bounds(double& minX, double& minY, double& maxX, double& maxY) const;

private:
    std::vector<Ring> m_rings;
};

} // namespace quorva::test
