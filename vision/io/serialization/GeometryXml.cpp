#include "vision/io/serialization/GeometryXml.h"

#include "vision/io/serialization/BodyLimits.h"

#include <algorithm>
#include <vector>

namespace quorva::io::serialization {

void writePolygon(XmlWriter& writer, const analysis::Polygon& polygon)
{
    const std::int32_t count = polygon.points != nullptr && polygon.count > 0 ? polygon.count : 0;
    writer.writePoint("Position", polygon.Position, 14);
    writer.writeFixed("Length", polygon.Length, 15);
    writer.writeFixed("Left", polygon.Left, 14);
    writer.writeFixed("Top", polygon.Top, 14);
    writer.writeFixed("Right", polygon.Right, 14);
    writer.writeFixed("Bottom", polygon.Bottom, 14);
    writer.writePoints("Points", polygon.points, count, 14);
}

analysis::Polygon readPolygon(XmlReader& reader)
{
    analysis::Polygon polygon;
    reader.readPoint("Position", polygon.Position, 14);
    reader.readFixed("Length", polygon.Length, 15);
    reader.readFixed("Left", polygon.Left, 14);
    reader.readFixed("Top", polygon.Top, 14);
    reader.readFixed("Right", polygon.Right, 14);
    reader.readFixed("Bottom", polygon.Bottom, 14);
    std::vector<std::int32_t> points;
    reader.readPoints("Points", points, 14, limits::MaxPolygonPoints);
    polygon.allocate(static_cast<std::int32_t>(points.size()));
    std::copy(points.begin(), points.end(), polygon.points);
    return polygon;
}

void writeFourierDescriptor(XmlWriter& writer, const analysis::FourierDescriptor& descriptor)
{
    writer.writePoints("Frequencies", descriptor.coefficients.data(),
                       static_cast<std::int32_t>(descriptor.coefficients.size()), 15);
    writer.writeFixed("Rotation", descriptor.Rotation, 15);
    writer.writeFixed("PolygonLength", descriptor.PolygonLength, 15);
}

analysis::FourierDescriptor readFourierDescriptor(XmlReader& reader)
{
    analysis::FourierDescriptor descriptor;
    std::vector<std::int32_t> coefficients;
    reader.readPoints("Frequencies", coefficients, 15, limits::CoefficientCount);
    limits::checkedCount(static_cast<std::int64_t>(coefficients.size()), limits::CoefficientCount,
                         limits::CoefficientCount, "coefficient count");
    std::copy(coefficients.begin(), coefficients.end(), descriptor.coefficients.begin());
    reader.readFixed("Rotation", descriptor.Rotation, 15);
    reader.readFixed("PolygonLength", descriptor.PolygonLength, 15);
    return descriptor;
}

void writePolygonElement(XmlWriter& writer, const analysis::Polygon& polygon)
{
    writer.beginElement("Polygon");
    writePolygon(writer, polygon);
    writer.endElement();
}

analysis::Polygon readPolygonElement(XmlReader& reader)
{
    reader.beginElement("Polygon");
    analysis::Polygon polygon = readPolygon(reader);
    reader.endElement();
    return polygon;
}

} // namespace quorva::io::serialization
