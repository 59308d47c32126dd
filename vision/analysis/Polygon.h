#pragma once

#include <cstdint>
#include <memory>

#include "vision/analysis/PackedPoint.h"

namespace quorva::analysis {

// A closed outline: its length, length-weighted centre, bounding box and vertices. The last
// vertex equals the first; the closing edge is not listed separately.
//
// The vertices either borrow memory (the outlines of a Frame live in the frame's point pool) or
// are owned by the polygon (copies, templates, pieces made by the polygon divider). Copying
// always gives an owned copy; an owned buffer is reused when it is large enough.
class Polygon {
public:
    // Length-weighted centre of the outline (packed Q14); absolute for an object's outline,
    // relative to the object's Position for an inner contour.
    PackedPoint Position = 0;
    // Length of the outline, Q15.
    std::int32_t Length = 0;
    // Bounding box of the vertices relative to Position, Q14 (Left/Top minima, Right/Bottom
    // maxima of x and y).
    std::int16_t Left = 0;
    std::int16_t Top = 0;
    std::int16_t Right = 0;
    std::int16_t Bottom = 0;
    // Vertices relative to Position (absolute while an outline is being built).
    PackedPoint* points = nullptr;
    std::int32_t count = 0;

    Polygon() = default;
    // count zeroed vertices, owned. Throws quorva::Exception for a negative count.
    explicit Polygon(std::int32_t count);
    Polygon(const Polygon& other);
    Polygon& operator=(const Polygon& other);
    Polygon(Polygon&& other) noexcept;
    Polygon& operator=(Polygon&& other) noexcept;
    ~Polygon() = default;

    // True when the polygon frees its vertices.
    bool owns() const { return m_owned != nullptr && points == m_owned.get(); }

    // Gives the polygon count zeroed owned vertices (reusing an owned buffer that is large
    // enough). Throws quorva::Exception for a negative count.
    void allocate(std::int32_t count);

    // Makes the polygon use the caller's vertices without copying them; an owned buffer is
    // released. The caller keeps them alive as long as the polygon uses them.
    void borrow(PackedPoint* points, std::int32_t count);

    // From absolute Q14 vertices: sets Length, the bounding box and Position and makes the
    // vertices relative to Position. A polygon of length 0 (one vertex, or all vertices equal)
    // is placed at its first vertex, so it never keeps an earlier outline's Position. O(count).
    void update();

    // Turns every vertex about Position by angle (Q15 radians): with (s, c) = fixedSinCos(angle),
    // (x, y) becomes ((x*c - y*s) >> 15, (x*s + y*c) >> 15) truncated to int16, and the bounding
    // box becomes that of the turned vertices. Position and Length stay; a polygon without
    // vertices is left unchanged. O(count).
    void rotate(std::int32_t angle);

    // Length (Q15) and length-weighted centre (packed Q14) of count vertices, the same sums as
    // update() without changing anything; the centre is 0 for a length of 0. O(count).
    static void measure(const PackedPoint* points, std::int32_t count, std::int32_t& length,
                        PackedPoint& centre);

    // Whether the absolute packed Q14 point lies inside the outline: a winding count over the
    // edges that are at least 5 units high (flatter edges never count), after a bounding-box
    // test with inclusive bounds. False for fewer than 2 vertices. O(count).
    bool contains(PackedPoint point) const;

private:
    void copyFrom(const Polygon& other);

    std::unique_ptr<PackedPoint[]> m_owned;
    std::int32_t m_capacity = 0; // vertices behind m_owned
};

} // namespace quorva::analysis
