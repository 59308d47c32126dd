#include "vision/io/serialization/FrameBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/FrameFields.h"
#include "vision/io/serialization/GeometryBody.h"

#include <algorithm>

namespace quorva::io::serialization {

namespace {

// Counts of a record in memory, kept inside the slots it has, so a damaged record is never
// written past its arrays.
std::int16_t usedCount(std::int32_t count, std::int32_t maximum)
{
    return static_cast<std::int16_t>(std::clamp(count, 0, maximum));
}

} // namespace

void writeCut(BinaryWriter& writer, const breakup::Cut& cut)
{
    BinaryOut(writer).write(cut);
}

breakup::Cut readCut(BinaryReader& reader)
{
    return BinaryIn(reader).read<breakup::Cut>();
}

void writeFrameObject(BinaryWriter& writer, const analysis::FrameObject& object)
{
    BinaryOut(writer).write(object);
}

void readFrameObject(BinaryReader& reader, analysis::FrameObject& target)
{
    // Large (its inner contour slots): read on the heap, commit by assignment.
    auto object = std::make_unique<analysis::FrameObject>();
    BinaryIn(reader).readInto(*object);
    target = *object;
}

void writeFrame(BinaryWriter& writer, const analysis::Frame& frame)
{
    const std::int16_t cutCount = usedCount(frame.Cuts.Count, breakup::Cuts::MaxCuts);
    const std::int16_t objectCount = usedCount(frame.ObjectCount, limits::MaxObjects);
    writer.writeInt64(frame.ElapsedTime1stRun);
    writer.writeInt64(frame.ElapsedTime2ndRun);
    writer.writeBool(frame.BrokenUp);
    writer.writeBool(frame.ReAnalyzed);
    writer.writeInt64(frame.Cuts.ElapsedTime);
    writer.writeInt16(cutCount);
    for (std::int16_t i = 0; i < cutCount; ++i) {
        writeCut(writer, frame.Cuts.Cut[static_cast<std::size_t>(i)]);
    }
    writer.writeInt16(objectCount);
    writer.writeInt16(usedCount(frame.LastObjectCount, limits::MaxObjects));
    for (std::int16_t i = 0; i < objectCount; ++i) {
        writeFrameObject(writer, frame.Objects[static_cast<std::size_t>(i)]);
    }
}

std::unique_ptr<analysis::Frame> readFrame(BinaryReader& reader)
{
    auto frame = std::make_unique<analysis::Frame>();
    frame->ElapsedTime1stRun = reader.readInt64();
    frame->ElapsedTime2ndRun = reader.readInt64();
    frame->BrokenUp = reader.readBool();
    frame->ReAnalyzed = reader.readBool();
    frame->Cuts.ElapsedTime = reader.readInt64();
    frame->Cuts.Count = static_cast<std::int16_t>(
        limits::checkedCount(reader.readInt16(), 0, breakup::Cuts::MaxCuts, "cut count"));
    for (std::int16_t i = 0; i < frame->Cuts.Count; ++i) {
        frame->Cuts.Cut[static_cast<std::size_t>(i)] = readCut(reader);
    }
    frame->ObjectCount = static_cast<std::int16_t>(
        limits::checkedCount(reader.readInt16(), 0, limits::MaxObjects, "object count"));
    frame->LastObjectCount = static_cast<std::int16_t>(
        limits::checkedCount(reader.readInt16(), 0, limits::MaxObjects, "last object count"));
    for (std::int16_t i = 0; i < frame->ObjectCount; ++i) {
        readFrameObject(reader, frame->Objects[static_cast<std::size_t>(i)]);
    }
    return frame;
}

void writeMatching(BinaryWriter& writer, const database::Matching& matching)
{
    BinaryOut(writer).write(matching);
}

database::Matching readMatching(BinaryReader& reader)
{
    return BinaryIn(reader).read<database::Matching>();
}

void writeMatchings(BinaryWriter& writer, const database::Matchings& matchings)
{
    BinaryOut(writer).write(matchings);
}

database::Matchings readMatchings(BinaryReader& reader)
{
    return BinaryIn(reader).read<database::Matchings>();
}

} // namespace quorva::io::serialization
