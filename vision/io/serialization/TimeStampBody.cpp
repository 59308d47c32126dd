/*
 * Writes a time stamp through its description and reads one over emptyTimeStamp(), so a member the
 * description does not set keeps that start value.
 */
#include "vision/io/serialization/TimeStampBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/LoggingFields.h"

namespace quorva::io::serialization {

void writeTimeStamp(BinaryWriter& writer, const util::DateTime& time)
{
    BinaryOut(writer).write(time);
}

util::DateTime readTimeStamp(BinaryReader& reader)
{
    return BinaryIn(reader).read(emptyTimeStamp());
}

} // namespace quorva::io::serialization
