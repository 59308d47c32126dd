#include "vision/io/serialization/TemplateBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/ComparatorFields.h"
#include "vision/io/serialization/GeometryBody.h"

namespace quorva::io::serialization {

using database::comparators::AdvancedComparator;
using database::comparators::StereoComparator;

void writeAdvancedComparator(BinaryWriter& writer, const AdvancedComparator& comparator)
{
    BinaryOut(writer).write(comparator);
}

AdvancedComparator readAdvancedComparator(BinaryReader& reader)
{
    return BinaryIn(reader).read<AdvancedComparator>();
}

void writeStereoComparator(BinaryWriter& writer, const StereoComparator& comparator)
{
    BinaryOut(writer).write(comparator);
}

StereoComparator readStereoComparator(BinaryReader& reader)
{
    return BinaryIn(reader).read<StereoComparator>();
}

void writeComparatorParameters(BinaryWriter& writer, std::string_view comparatorName,
                               const database::Comparator* comparator)
{
    BinaryOut out(writer);
    describeComparatorParameters(out, comparatorName, comparator);
}

std::unique_ptr<database::Comparator> readComparatorParameters(BinaryReader& reader,
                                                               std::string_view comparatorName)
{
    std::unique_ptr<database::Comparator> comparator;
    BinaryIn in(reader);
    describeComparatorParameters(in, comparatorName, comparator);
    return comparator;
}

void writeTemplate(BinaryWriter& writer, const database::Template& templ)
{
    const std::int32_t innerCount = templ.usedInnerContours();
    writer.writeInt32(templ.ID);
    writePoint(writer, templ.GripPoint);
    writer.writeInt32(templ.GripHeight);
    writer.writeInt32(templ.GripRotation);
    writer.writeInt32(templ.Rotation);
    writer.writeInt32(templ.Height);
    writePolygon(writer, templ.Polygon);
    writer.writeBool(templ.ConsiderInnerContours);
    writer.writeInt32(innerCount);
    for (std::int32_t i = 0; i < innerCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        writePolygon(writer, templ.InnerContours[slot]);
        writer.writeBool(templ.IsActive[slot]);
        writer.writeInt32(templ.Length[slot]);
        writer.writeInt32(templ.Distance[slot]);
        writer.writeInt32(templ.Angle[slot]);
    }
    writer.writeInt32(templ.FirstInnerContourAngle);
    writeFourierDescriptor(writer, templ.FourierDescriptor);
    writeFourierDescriptor(writer, templ.FourierDescriptorRotated);
}

database::Template readTemplate(BinaryReader& reader)
{
    database::Template templ;
    templ.ID = reader.readInt32();
    templ.GripPoint = readPoint(reader);
    templ.GripHeight = reader.readInt32();
    templ.GripRotation = reader.readInt32();
    templ.Rotation = reader.readInt32();
    templ.Height = reader.readInt32();
    templ.Polygon = readPolygon(reader);
    templ.ConsiderInnerContours = reader.readBool();
    templ.InnerContourCount = limits::checkedCount(reader.readInt32(), 0, limits::MaxInnerContours,
                                                   "inner contour count");
    for (std::int32_t i = 0; i < templ.InnerContourCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        templ.InnerContours[slot] = readPolygon(reader);
        templ.IsActive[slot] = reader.readBool();
        templ.Length[slot] = reader.readInt32();
        templ.Distance[slot] = reader.readInt32();
        templ.Angle[slot] = reader.readInt32();
    }
    templ.FirstInnerContourAngle = reader.readInt32();
    templ.FourierDescriptor = readFourierDescriptor(reader);
    templ.FourierDescriptorRotated = readFourierDescriptor(reader);
    return templ;
}

} // namespace quorva::io::serialization
