/*
 * Writes frames and matchings as XML and reads them back through the descriptions in
 * FrameFields.h. Both readers fill a separate record first and assign it to the target as their
 * last step.
 */
#include "vision/io/serialization/FrameXml.h"

#include <memory>

#include "vision/io/serialization/FrameFields.h"
#include "vision/io/serialization/XmlIn.h"
#include "vision/io/serialization/XmlOut.h"

namespace quorva::io::serialization {

void writeFrame(XmlWriter& writer, const analysis::Frame& frame)
{
    XmlOut(writer).write(frame);
}

void readFrame(XmlReader& reader, analysis::Frame& target)
{
    // The frame is large (its point pool): read on the heap, commit by assignment.
    auto frame = std::make_unique<analysis::Frame>();
    XmlIn(reader, XmlIn::Numbers::Strict).readInto(*frame);
    target = *frame;
}

void writeMatchings(XmlWriter& writer, const database::Matchings& matchings)
{
    XmlOut(writer).write(matchings);
}

void readMatchings(XmlReader& reader, database::Matchings& target)
{
    // The right side is read to its end before the assignment starts, so an exception from the
    // read leaves target alone.
    target = XmlIn(reader, XmlIn::Numbers::Strict).read<database::Matchings>();
}

} // namespace quorva::io::serialization
