#include "vision/io/serialization/GeometryXml.h"

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/GeometryFields.h"
#include "vision/io/serialization/XmlIn.h"
#include "vision/io/serialization/XmlOut.h"

#include <algorithm>
#include <vector>

namespace quorva::io::serialization {

void writePolygon(XmlWriter& writer, const analysis::Polygon& polygon)
{
    XmlOut(writer).write(polygon);
}

analysis::Polygon readPolygon(XmlReader& reader)
{
    return XmlIn(reader).read<analysis::Polygon>();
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
    XmlOut out(writer);
    out.group("Polygon", [&] { out.write(polygon); });
}

analysis::Polygon readPolygonElement(XmlReader& reader)
{
    analysis::Polygon polygon;
    XmlIn in(reader);
    in.group("Polygon", [&] { in.readInto(polygon); });
    return polygon;
}

} // namespace quorva::io::serialization
