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
    util::DateTime time = emptyTimeStamp();
    BinaryIn(reader).readInto(time);
    return time;
}

} // namespace quorva::io::serialization
