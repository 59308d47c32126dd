#include "vision/io/serialization/GeometryBody.h"

#include "vision/io/serialization/BodyLimits.h"
#include "vision/util/FixedPoint.h"

namespace quorva::io::serialization {

void writePoint(BinaryWriter& writer, analysis::PackedPoint point)
{
    writer.writeInt16(util::pointX(point));
    writer.writeInt16(util::pointY(point));
}

analysis::PackedPoint readPoint(BinaryReader& reader)
{
    const std::int16_t x = reader.readInt16();
    const std::int16_t y = reader.readInt16();
    return util::packPoint(x, y);
}

void writePolygon(BinaryWriter& writer, const analysis::Polygon& polygon)
{
    const std::int32_t count = polygon.points != nullptr && polygon.count > 0 ? polygon.count : 0;
    writePoint(writer, polygon.Position);
    writer.writeInt32(polygon.Length);
    writer.writeInt16(polygon.Left);
    writer.writeInt16(polygon.Top);
    writer.writeInt16(polygon.Right);
    writer.writeInt16(polygon.Bottom);
    writer.writeInt32(count);
    for (std::int32_t i = 0; i < count; ++i) {
        writePoint(writer, polygon.points[i]);
    }
}

analysis::Polygon readPolygon(BinaryReader& reader)
{
    analysis::Polygon polygon;
    polygon.Position = readPoint(reader);
    polygon.Length = reader.readInt32();
    polygon.Left = reader.readInt16();
    polygon.Top = reader.readInt16();
    polygon.Right = reader.readInt16();
    polygon.Bottom = reader.readInt16();
    const std::int32_t count =
        limits::checkedCount(reader.readInt32(), 0, limits::MaxPolygonPoints, "point count");
    polygon.allocate(count);
    for (std::int32_t i = 0; i < count; ++i) {
        polygon.points[i] = readPoint(reader);
    }
    return polygon;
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
