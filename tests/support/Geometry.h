#pragma once

#include <vector>

namespace quorva::test {

// A point in continuous pixel coordinates: pixel (i, j) covers [i, i + 1) x [j, j + 1), so its
// centre is (i + 0.5, j + 0.5). y grows downwards.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// A closed ring of vertices; the closing edge from the last vertex to the first is implied.
using Ring = std::vector<Vec2>;

// Signed shoelace area (positive for clockwise rings on screen, that is counter-clockwise in
// mathematical orientation with y up).
double signedArea(const Ring& ring);
// Length of the closed ring.
double perimeter(const Ring& ring);
// Length-weighted centre of the closed ring's edges.
Vec2 perimeterCentroid(const Ring& ring);
// The ring turned by angle (radians, clockwise on screen) about the origin, then moved by offset.
Ring transformed(const Ring& ring, double angle, Vec2 offset);
// Distance from p to the nearest edge of the closed ring.
double distanceToRing(const Ring& ring, Vec2 p);

} // namespace quorva::test
