/*
 * Writes and reads points, outlines and Fourier descriptors as bytes, the latter two through their
 * descriptions in GeometryFields.h.
 */
#include "vision/io/serialization/GeometryBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/GeometryFields.h"

namespace quorva::io::serialization {

void writePoint(BinaryWriter& writer, analysis::PackedPoint point)
{
    // A packed point is a single value without a description of its own, so the visitor's point()
    // is called directly. Q(14) matters to XML text only; the binary form ignores it.
    BinaryOut(writer).point({}, point, Q(14));
}

analysis::PackedPoint readPoint(BinaryReader& reader)
{
    analysis::PackedPoint point = 0;
    // Must mirror the call in writePoint, since both ends have to agree on the same 4 bytes.
    BinaryIn(reader).point({}, point, Q(14));
    return point;
}

void writePolygon(BinaryWriter& writer, const analysis::Polygon& polygon)
{
    BinaryOut(writer).write(polygon);
}

analysis::Polygon readPolygon(BinaryReader& reader)
{
    return BinaryIn(reader).read<analysis::Polygon>();
}

void writeFourierDescriptor(BinaryWriter& writer, const analysis::FourierDescriptor& descriptor)
{
    BinaryOut(writer).write(descriptor);
}

analysis::FourierDescriptor readFourierDescriptor(BinaryReader& reader)
{
    return BinaryIn(reader).read<analysis::FourierDescriptor>();
}

} // namespace quorva::io::serialization
