#include "vision/io/serialization/GeometryBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/GeometryFields.h"

namespace quorva::io::serialization {

void writePoint(BinaryWriter& writer, analysis::PackedPoint point)
{
    BinaryOut(writer).point({}, point, Q(14));
}

analysis::PackedPoint readPoint(BinaryReader& reader)
{
    analysis::PackedPoint point = 0;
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
    writer.writeInt32(limits::CoefficientCount);
    for (const analysis::PackedComplex coefficient : descriptor.coefficients) {
        writer.writeInt16(util::complexReal(coefficient));
        writer.writeInt16(util::complexImag(coefficient));
    }
    writer.writeInt32(descriptor.Rotation);
    writer.writeInt32(descriptor.PolygonLength);
}

analysis::FourierDescriptor readFourierDescriptor(BinaryReader& reader)
{
    limits::checkedCount(reader.readInt32(), limits::CoefficientCount, limits::CoefficientCount,
                         "coefficient count");
    analysis::FourierDescriptor descriptor;
    for (analysis::PackedComplex& coefficient : descriptor.coefficients) {
        const std::int16_t re = reader.readInt16();
        const std::int16_t im = reader.readInt16();
        coefficient = util::packComplex(re, im);
    }
    descriptor.Rotation = reader.readInt32();
    descriptor.PolygonLength = reader.readInt32();
    return descriptor;
}

} // namespace quorva::io::serialization
