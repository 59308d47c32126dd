#pragma once

#include "vision/io/serialization/RecordDescription.h"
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

} // namespace quorva::io::serialization
