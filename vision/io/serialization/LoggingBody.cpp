/*
 * Writes and reads log entries, loggers, the logging state and log updates as bytes, through the
 * descriptions in LoggingFields.h. The limits set there apply here too: a long logger is cut to
 * its newest entries, while too many loggers are refused.
 */
#include "vision/io/serialization/LoggingBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/LoggingFields.h"

#include <string>

namespace quorva::io::serialization {

void writeLogEntry(BinaryWriter& writer, const logging::LogEntry& entry)
{
    BinaryOut(writer).write(entry);
}

logging::LogEntry readLogEntry(BinaryReader& reader)
{
    // The read starts from an explicit empty entry, which takes no time from the clock.
    return BinaryIn(reader).read(emptyLogEntry());
}

void writeLogger(BinaryWriter& writer, const logging::LoggerSnapshot& logger)
{
    BinaryOut(writer).write(logger);
}

logging::LoggerSnapshot readLogger(BinaryReader& reader)
{
    return BinaryIn(reader).read<logging::LoggerSnapshot>();
}

void writeLoggingState(BinaryWriter& writer, const logging::LoggingSnapshot& state)
{
    BinaryOut(writer).write(state);
}

logging::LoggingSnapshot readLoggingState(BinaryReader& reader)
{
    return BinaryIn(reader).read<logging::LoggingSnapshot>();
}

void writeLogUpdate(BinaryWriter& writer, std::string_view loggerName, std::int32_t loggerIndex,
                    const logging::LogEntry& entry)
{
    // The temporary record holds its own copies of the name and the entry and lives until write()
    // returns.
    BinaryOut(writer).write(LogUpdateRecord{std::string(loggerName), loggerIndex, entry});
}

LogUpdateRecord readLogUpdate(BinaryReader& reader)
{
    // No start value is passed, because LogUpdateRecord initialises its entry itself.
    return BinaryIn(reader).read<LogUpdateRecord>();
}

} // namespace quorva::io::serialization
