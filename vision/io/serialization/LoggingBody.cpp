#include "vision/io/serialization/LoggingBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/LoggingFields.h"
#include "vision/io/serialization/TimeStampBody.h"

#include <algorithm>
#include <string>

namespace quorva::io::serialization {

void writeLogEntry(BinaryWriter& writer, const logging::LogEntry& entry)
{
    BinaryOut(writer).write(entry);
}

logging::LogEntry readLogEntry(BinaryReader& reader)
{
    logging::LogEntry entry = emptyLogEntry();
    BinaryIn(reader).readInto(entry);
    return entry;
}

void writeLogger(BinaryWriter& writer, const logging::LoggerSnapshot& logger)
{
    const std::size_t total = logger.entries.size();
    const std::size_t count = std::min(total, static_cast<std::size_t>(limits::MaxLogEntries));
    writer.writeString(logger.name);
    writer.writeInt32(logger.index);
    writer.writeInt32(static_cast<std::int32_t>(count));
    for (std::size_t i = total - count; i < total; ++i) {
        writeLogEntry(writer, logger.entries[i]);
    }
}

logging::LoggerSnapshot readLogger(BinaryReader& reader)
{
    logging::LoggerSnapshot logger;
    logger.name = reader.readString();
    logger.index = reader.readInt32();
    const std::int32_t count =
        limits::checkedCount(reader.readInt32(), 0, limits::MaxLogEntries, "log entry count");
    for (std::int32_t i = 0; i < count; ++i) {
        logger.entries.push_back(readLogEntry(reader));
    }
    return logger;
}

void writeLoggingState(BinaryWriter& writer, const logging::LoggingSnapshot& state)
{
    if (state.loggers.size() > static_cast<std::size_t>(limits::MaxLoggers)) {
        throw SerializationException(
            "Invalid logger count: " + std::to_string(state.loggers.size()) + ".");
    }
    writer.writeBool(state.logToConsole);
    writer.writeInt32(static_cast<std::int32_t>(state.loggers.size()));
    for (const logging::LoggerSnapshot& logger : state.loggers) {
        writeLogger(writer, logger);
    }
}

logging::LoggingSnapshot readLoggingState(BinaryReader& reader)
{
    logging::LoggingSnapshot state;
    state.logToConsole = reader.readBool();
    const std::int32_t count =
        limits::checkedCount(reader.readInt32(), 0, limits::MaxLoggers, "logger count");
    for (std::int32_t i = 0; i < count; ++i) {
        state.loggers.push_back(readLogger(reader));
    }
    return state;
}

void writeLogUpdate(BinaryWriter& writer, std::string_view loggerName, std::int32_t loggerIndex,
                    const logging::LogEntry& entry)
{
    BinaryOut(writer).write(LogUpdateRecord{std::string(loggerName), loggerIndex, entry});
}

LogUpdateRecord readLogUpdate(BinaryReader& reader)
{
    return BinaryIn(reader).read<LogUpdateRecord>();
}

} // namespace quorva::io::serialization
