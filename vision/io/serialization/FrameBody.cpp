/*
 * Turns cuts, frame objects, frames and matchings into bytes and back by passing each record to
 * BinaryOut or BinaryIn, which follow its describe() in FrameFields.h. One description serves both
 * directions, so a field changed there changes writer and reader together. readFrameObject alone
 * fills a record the caller already holds; the other readers return a new one.
 */
#include "vision/io/serialization/FrameBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/FrameFields.h"

namespace quorva::io::serialization {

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
    // A throw in here skips the assignment below, so target keeps its old content and the
    // half-read object is freed.
    BinaryIn(reader).readInto(*object);
    target = *object;
}

void writeFrame(BinaryWriter& writer, const analysis::Frame& frame)
{
    BinaryOut(writer).write(frame);
}

std::unique_ptr<analysis::Frame> readFrame(BinaryReader& reader)
{
    // The caller takes ownership; if the read throws, the partly filled frame is freed and nothing
    // is returned.
    auto frame = std::make_unique<analysis::Frame>();
    BinaryIn(reader).readInto(*frame);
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
