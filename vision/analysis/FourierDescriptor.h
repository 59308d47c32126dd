#pragma once

#include <array>
#include <cstdint>

#include "vision/analysis/Limits.h"
#include "vision/analysis/PackedPoint.h"

namespace quorva::analysis {

class Polygon;

// The 15 Fourier coefficients of an outline taken as a closed curve parametrised by arc length,
// normalised for rotation and start point, with the rotation kept apart.
class FourierDescriptor {
public:
    // Packed Q15 complex numbers; index MaxOrder (7) is the coefficient of order 0 (twice the
    // outline's Position), index 7 + k that of order k for k in -7..7.
    std::array<PackedComplex, CoefficientCount> coefficients{};
    // Mean argument of the coefficients of order -1 and +1, Q15 radians. Defines the outline's
    // orientation up to a half turn.
    std::int32_t Rotation = 0;
    // Length of the described outline, Q15.
    std::int32_t PolygonLength = 0;

    // Describes the polygon (vertices relative to its Position, Length set by Polygon::update).
    // An outline of length 0 gets Rotation 0, PolygonLength 0 and coefficients that are 0 apart
    // from order 0, which holds its position. O(15 * count).
    static void compute(const Polygon& polygon, FourierDescriptor& descriptor);

    // Rotation from the arguments of the coefficients of order -1 and +1, Q15 radians.
    void computeRotation();
    // Turns every coefficient except order 0 so that the one of order +1 lies on the positive
    // real axis, which removes the dependence on where the trace started.
    void normalizeStartPoint();
};

} // namespace quorva::analysis
