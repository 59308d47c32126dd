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

// Logger; its fields: describe(LoggerSnapshot) in LoggingFields.h.
void writeLogger(BinaryWriter& writer, const logging::LoggerSnapshot& logger);
logging::LoggerSnapshot readLogger(BinaryReader& reader);

// Logging state (answer of ConfigLogging); its fields: describe(LoggingSnapshot) in
// LoggingFields.h.
void writeLoggingState(BinaryWriter& writer, const logging::LoggingSnapshot& state);
logging::LoggingSnapshot readLoggingState(BinaryReader& reader);

// LogUpdate notification; its fields: describe(LogUpdateRecord) in LoggingFields.h.
void writeLogUpdate(BinaryWriter& writer, std::string_view loggerName, std::int32_t loggerIndex,
                    const logging::LogEntry& entry);
LogUpdateRecord readLogUpdate(BinaryReader& reader);

} // namespace quorva::io::serialization
