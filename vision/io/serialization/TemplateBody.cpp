#include "vision/io/serialization/TemplateBody.h"

#include "vision/database/ComparatorFactory.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/GeometryBody.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/logging/LogText.h"

#include <string>

namespace quorva::io::serialization {

using database::ComparatorFactory;
using database::comparators::AdvancedComparator;
using database::comparators::StereoComparator;

void writeAdvancedComparator(BinaryWriter& writer, const AdvancedComparator& comparator)
{
    writer.writeInt32(comparator.MaxError);
    writer.writeBool(comparator.CompareLengths);
    writer.writeBool(comparator.CompareAngles);
    writer.writeBool(comparator.CompareDistances);
    writer.writeBool(comparator.CorrectRotation);
    writer.writeInt32(comparator.LengthsMaxDiff);
    writer.writeInt32(comparator.AnglesMaxDiff);
    writer.writeInt32(comparator.DistMaxDiff);
}

AdvancedComparator readAdvancedComparator(BinaryReader& reader)
{
    AdvancedComparator comparator;
    comparator.MaxError = reader.readInt32();
    comparator.CompareLengths = reader.readBool();
    comparator.CompareAngles = reader.readBool();
    comparator.CompareDistances = reader.readBool();
    comparator.CorrectRotation = reader.readBool();
    comparator.LengthsMaxDiff = reader.readInt32();
    comparator.AnglesMaxDiff = reader.readInt32();
    comparator.DistMaxDiff = reader.readInt32();
    return comparator;
}

void writeStereoComparator(BinaryWriter& writer, const StereoComparator& comparator)
{
    writer.writeInt32(comparator.MaxError);
}

StereoComparator readStereoComparator(BinaryReader& reader)
{
    StereoComparator comparator;
    comparator.MaxError = reader.readInt32();
    return comparator;
}

void writeComparatorParameters(BinaryWriter& writer, std::string_view comparatorName,
                               const database::Comparator* comparator)
{
    if (comparatorName == ComparatorFactory::AdvancedName) {
        const auto* advanced = dynamic_cast<const AdvancedComparator*>(comparator);
        writeAdvancedComparator(writer, advanced != nullptr ? *advanced : AdvancedComparator());
    } else if (comparatorName == ComparatorFactory::StereoName) {
        const auto* stereo = dynamic_cast<const StereoComparator*>(comparator);
        writeStereoComparator(writer, stereo != nullptr ? *stereo : StereoComparator());
    }
}

std::unique_ptr<database::Comparator> readComparatorParameters(BinaryReader& reader,
                                                               std::string_view comparatorName)
{
    if (comparatorName == ComparatorFactory::AdvancedName) {
        return std::make_unique<AdvancedComparator>(readAdvancedComparator(reader));
    }
    if (comparatorName == ComparatorFactory::StereoName) {
        return std::make_unique<StereoComparator>(readStereoComparator(reader));
    }
    const auto* entry = ComparatorFactory::singleton().find(comparatorName);
    std::unique_ptr<database::Comparator> comparator = entry != nullptr ? entry->create() : nullptr;
    if (comparator == nullptr) {
        throw SerializationException("Unknown comparator: \"" +
                                     logging::LogText::cut(comparatorName) + "\".");
    }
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
