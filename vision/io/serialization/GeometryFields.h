#pragma once

#include "vision/analysis/FourierDescriptor.h"
#include "vision/analysis/Polygon.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/RecordDescription.h"

// Descriptions of the shapes that templates and frames share (see RecordDescription.h): the
// children of the element that names them.
namespace quorva::io::serialization {

// Outline: 24 bytes, then 4 per vertex (at most 1024). Read outlines own their vertices.
template <typename Visitor, RecordOf<analysis::Polygon> Polygon>
void describe(Visitor& v, Polygon& polygon)
{
    v.point("Position", polygon.Position, Q(14));
    v.field("Length", polygon.Length, Q(15));
    v.field("Left", polygon.Left, Q(14));
    v.field("Top", polygon.Top, Q(14));
    v.field("Right", polygon.Right, Q(14));
    v.field("Bottom", polygon.Bottom, Q(14));
    v.vertices("Points", polygon, Q(14));
}

// Fourier descriptor: 72 bytes; exactly 15 coefficients.
template <typename Visitor, RecordOf<analysis::FourierDescriptor> Descriptor>
void describe(Visitor& v, Descriptor& descriptor)
{
    v.points("Frequencies", descriptor.coefficients, Q(15), "coefficient count");
    v.field("Rotation", descriptor.Rotation, Q(15));
    v.field("PolygonLength", descriptor.PolygonLength, Q(15));
}

} // namespace quorva::io::serialization
