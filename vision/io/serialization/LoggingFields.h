#pragma once

#include "vision/io/serialization/LogUpdateRecord.h"
#include "vision/io/serialization/RecordDescription.h"
#include "vision/logging/LogEntry.h"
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

// LogUpdate: the logger's name and index, then the new entry.
template <typename Visitor, RecordOf<LogUpdateRecord> Update>
void describe(Visitor& v, Update& update)
{
    v.field("LogName", update.LogName);
    v.field("Index", update.index);
    v.group("Entry", [&] { describe(v, update.entry); });
}

} // namespace quorva::io::serialization
