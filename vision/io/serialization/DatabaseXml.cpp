#include "vision/io/serialization/DatabaseXml.h"

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/ComparatorFields.h"
#include "vision/io/serialization/ConfigurationFields.h"
#include "vision/io/serialization/GeometryXml.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/XmlIn.h"
#include "vision/io/serialization/XmlOut.h"

#include <string>

namespace quorva::io::serialization {

namespace {

// A count element that must hold a number within its bounds.
std::int32_t readCount(XmlReader& reader, const char* name, std::int32_t maximum, const char* what)
{
    std::int32_t value = -1; // stays when the text is no number
    reader.readInt32(name, value);
    return limits::checkedCount(value, 0, maximum, what);
}

void writeDescriptorElement(XmlWriter& writer, const char* name,
                            const analysis::FourierDescriptor& descriptor)
{
    writer.beginElement(name);
    writeFourierDescriptor(writer, descriptor);
    writer.endElement();
}

analysis::FourierDescriptor readDescriptorElement(XmlReader& reader, const char* name)
{
    reader.beginElement(name);
    analysis::FourierDescriptor descriptor = readFourierDescriptor(reader);
    reader.endElement();
    return descriptor;
}

} // namespace

void writeTemplate(XmlWriter& writer, const database::Template& templ)
{
    const std::int32_t innerCount = templ.usedInnerContours();
    writer.writeInt32("ID", templ.ID);
    writer.writePoint("GripPoint", templ.GripPoint, 15);
    writer.writeFixed("GripHeight", templ.GripHeight, 15);
    writer.writeFixed("GripRotation", templ.GripRotation, 15);
    writer.writeFixed("Rotation", templ.Rotation, 15);
    writer.writeFixed("Height", templ.Height, 15);
    writePolygonElement(writer, templ.Polygon);
    writer.beginElement("InnerContours");
    writer.writeBool("ConsiderInnerContours", templ.ConsiderInnerContours);
    writer.writeInt32("InnerContourCount", innerCount);
    for (std::int32_t i = 0; i < innerCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        writer.beginElement("InnerContour");
        writePolygonElement(writer, templ.InnerContours[slot]);
        writer.endElement();
        writer.writeBool("IsActive", templ.IsActive[slot]);
        writer.writeFixed("Length", templ.Length[slot], 15);
        writer.writeFixed("Distance", templ.Distance[slot], 28);
        writer.writeFixed("Angle", templ.Angle[slot], 15);
    }
    writer.writeFixed("FirstInnerContourAngle", templ.FirstInnerContourAngle, 15);
    writer.endElement();
    writeDescriptorElement(writer, "FourierDescriptor", templ.FourierDescriptor);
    writeDescriptorElement(writer, "FourierDescriptorRotated", templ.FourierDescriptorRotated);
}

database::Template readTemplate(XmlReader& reader)
{
    database::Template templ;
    reader.readInt32("ID", templ.ID);
    reader.readPoint("GripPoint", templ.GripPoint, 15);
    reader.readFixed("GripHeight", templ.GripHeight, 15);
    reader.readFixed("GripRotation", templ.GripRotation, 15);
    reader.readFixed("Rotation", templ.Rotation, 15);
    reader.readFixed("Height", templ.Height, 15);
    templ.Polygon = readPolygonElement(reader);
    reader.beginElement("InnerContours");
    reader.readBool("ConsiderInnerContours", templ.ConsiderInnerContours);
    templ.InnerContourCount =
        readCount(reader, "InnerContourCount", limits::MaxInnerContours, "inner contour count");
    for (std::int32_t i = 0; i < templ.InnerContourCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        reader.beginElement("InnerContour");
        templ.InnerContours[slot] = readPolygonElement(reader);
        reader.endElement();
        reader.readBool("IsActive", templ.IsActive[slot]);
        reader.readFixed("Length", templ.Length[slot], 15);
        reader.readFixed("Distance", templ.Distance[slot], 28);
        reader.readFixed("Angle", templ.Angle[slot], 15);
    }
    reader.readFixed("FirstInnerContourAngle", templ.FirstInnerContourAngle, 15);
    reader.endElement();
    templ.FourierDescriptor = readDescriptorElement(reader, "FourierDescriptor");
    templ.FourierDescriptorRotated = readDescriptorElement(reader, "FourierDescriptorRotated");
    return templ;
}

void writeDatabaseSection(XmlWriter& writer, const DatabaseContents& contents)
{
    if (contents.templates.size() > static_cast<std::size_t>(limits::MaxTemplates)) {
        throw SerializationException(
            "Invalid template count: " + std::to_string(contents.templates.size()) + ".");
    }
    XmlOut out(writer);
    out.group("Configuration", [&] { out.write(contents.config); });

    describeComparatorParameters(out, entryName(contents.config.implementation),
                                 contents.comparator.get());

    writer.writeInt32("TemplateCount", static_cast<std::int32_t>(contents.templates.size()));
    for (const database::Template& templ : contents.templates) {
        writer.beginElement("Template");
        writeTemplate(writer, templ);
        writer.endElement();
    }
}

DatabaseContents readDatabaseSection(XmlReader& reader)
{
    DatabaseContents contents;
    XmlIn in(reader);
    in.group("Configuration", [&] { in.readInto(contents.config); });

    describeComparatorParameters(in, entryName(contents.config.implementation),
                                 contents.comparator);

    const std::int32_t count =
        readCount(reader, "TemplateCount", limits::MaxTemplates, "template count");
    for (std::int32_t i = 0; i < count; ++i) {
        reader.beginElement("Template");
        contents.templates.push_back(readTemplate(reader));
        reader.endElement();
    }
    return contents;
}

} // namespace quorva::io::serialization
