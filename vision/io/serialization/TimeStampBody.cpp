#include "vision/io/serialization/TimeStampBody.h"

namespace quorva::io::serialization {

void writeTimeStamp(BinaryWriter& writer, const util::DateTime& time)
{
    writer.writeInt32(time.millisecond);
    writer.writeInt32(time.second);
    writer.writeInt32(time.minute);
    writer.writeInt32(time.hour);
    writer.writeInt32(time.day);
    writer.writeInt32(time.month);
    writer.writeInt32(time.year);
    writer.writeBool(time.IsUTC);
}

util::DateTime readTimeStamp(BinaryReader& reader)
{
    const std::int32_t millisecond = reader.readInt32();
    const std::int32_t second = reader.readInt32();
    const std::int32_t minute = reader.readInt32();
    const std::int32_t hour = reader.readInt32();
    const std::int32_t day = reader.readInt32();
    const std::int32_t month = reader.readInt32();
    const std::int32_t year = reader.readInt32();
    const bool isUtc = reader.readBool();
    return util::DateTime::fromFields(millisecond, second, minute, hour, day, month, year, isUtc);
}

} // namespace quorva::io::serialization
