#pragma once

#include <cstdint>
#include <string_view>

#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/serialization/LogUpdateRecord.h"
#include "vision/logging/LogEntry.h"
#include "vision/logging/LoggingSnapshot.h"

// Binary bodies of the logging state. Writers work on a snapshot, so no logger lock is held
// while a body is written.
namespace quorva::io::serialization {

// Log entry; its fields: describe(LogEntry) in LoggingFields.h.
void writeLogEntry(BinaryWriter& writer, const logging::LogEntry& entry);
logging::LogEntry readLogEntry(BinaryReader& reader);

// Logger: Name (string), index i32, entry count i32 (0..512), the entries oldest first. A
// snapshot holding more than 512 entries is written with its newest 512.
void writeLogger(BinaryWriter& writer, const logging::LoggerSnapshot& logger);
logging::LoggerSnapshot readLogger(BinaryReader& reader);

// Logging state (answer of ConfigLogging): LogToConsole (bool), logger count i32, the loggers
// in creation order. At most 1024 loggers are read.
void writeLoggingState(BinaryWriter& writer, const logging::LoggingSnapshot& state);
logging::LoggingSnapshot readLoggingState(BinaryReader& reader);

// LogUpdate notification; its fields: describe(LogUpdateRecord) in LoggingFields.h.
void writeLogUpdate(BinaryWriter& writer, std::string_view loggerName, std::int32_t loggerIndex,
                    const logging::LogEntry& entry);
LogUpdateRecord readLogUpdate(BinaryReader& reader);

} // namespace quorva::io::serialization
