/*
 * Writes and reads outlines and Fourier descriptors as XML through their descriptions in
 * GeometryFields.h, either straight into the current element or, for outlines, inside an element
 * of their own.
 */
#include "vision/io/serialization/GeometryXml.h"

#include "vision/io/serialization/GeometryFields.h"
#include "vision/io/serialization/XmlIn.h"
#include "vision/io/serialization/XmlOut.h"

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
    XmlOut(writer).write(descriptor);
}

analysis::FourierDescriptor readFourierDescriptor(XmlReader& reader)
{
    return XmlIn(reader).read<analysis::FourierDescriptor>();
}

void writePolygonElement(XmlWriter& writer, const analysis::Polygon& polygon)
{
    XmlOut out(writer);
    // The same XmlOut opens the element and writes the fields, so they become children of
    // "Polygon".
    out.group("Polygon", [&] { out.write(polygon); });
}

analysis::Polygon readPolygonElement(XmlReader& reader)
{
    analysis::Polygon polygon;
    XmlIn in(reader);
    // The group name must match the one in writePolygonElement; the lambda fills the local outline
    // by reference.
    in.group("Polygon", [&] { in.readInto(polygon); });
    return polygon;
}

} // namespace quorva::io::serialization
