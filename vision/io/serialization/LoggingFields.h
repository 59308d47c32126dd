#pragma once

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/LogUpdateRecord.h"
#include "vision/io/serialization/RecordDescription.h"
#include "vision/logging/LogEntry.h"
#include "vision/logging/LoggingSnapshot.h"
#include "vision/util/DateTime.h"

// Descriptions of the logging records (see RecordDescription.h): time stamps, log entries,
// loggers and the logging state.
namespace quorva::io::serialization {

// Time stamp: 29 bytes.
template <typename Visitor, RecordOf<util::DateTime> Time> void describe(Visitor& v, Time& time)
{
    v.field("Milliseconds", time.millisecond);
    v.field("Seconds", time.second);
    v.field("Minutes", time.minute);
    v.field("Hours", time.hour);
    v.field("Day", time.day);
    v.field("Month", time.month);
    v.field("Year", time.year);
    v.field("IsUTC", time.IsUTC);
}

// The time stamp a reader starts from (no clock read).
inline util::DateTime emptyTimeStamp()
{
    return util::DateTime::fromFields(0, 0, 0, 0, 0, 0, 0, false);
}

// Log entry: its time stamp, level and text.
template <typename Visitor, RecordOf<logging::LogEntry> Entry>
void describe(Visitor& v, Entry& entry)
{
    v.group("Time", [&] { describe(v, entry.time); });
    v.field("Priority", entry.level);
    v.field("Message", entry.text);
}

// The log entry a reader starts from.
inline logging::LogEntry emptyLogEntry()
{
    return logging::LogEntry(emptyTimeStamp(), 0, "");
}

// Logger: its name and index, then its entries oldest first; a snapshot of more than 512 entries
// is written with its newest 512.
template <typename Visitor, RecordOf<logging::LoggerSnapshot> Logger>
void describe(Visitor& v, Logger& logger)
{
    v.field("Name", logger.name);
    v.field("Index", logger.index);
    v.list(
        "EntryCount", "Entries", logger.entries, limits::MaxLogEntries, "log entry count",
        Excess::KeepNewest, [&](auto& entry) { v.group("Entry", [&] { describe(v, entry); }); },
        emptyLogEntry());
}

// Logging state: the console echo flag, then at most 1024 loggers in creation order.
template <typename Visitor, RecordOf<logging::LoggingSnapshot> State>
void describe(Visitor& v, State& state)
{
    v.field("LogToConsole", state.logToConsole);
    v.list("LoggerCount", "", state.loggers, limits::MaxLoggers, "logger count", Excess::Refuse,
           [&](auto& logger) { v.group("Logger", [&] { describe(v, logger); }); });
}

// LogUpdate: the logger's name and index, then the new entry.
template <typename Visitor, RecordOf<LogUpdateRecord> Update>
void describe(Visitor& v, Update& update)
{
    v.field("LogName", update.LogName);
    v.field("Index", update.index);
    v.group("Entry", [&] { describe(v, update.entry); });
}

} // namespace quorva::io::serialization
