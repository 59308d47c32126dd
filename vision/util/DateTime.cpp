/*
 * Builds time stamps either from the system clock, converted to local time, or from given fields,
 * which are stored as passed without range checks or time zone conversion.
 */
#include "vision/util/DateTime.h"

#include <chrono>
#include <ctime>

namespace quorva::util {

DateTime::DateTime()
{
    // One clock reading supplies both seconds and milliseconds, so the two cannot come from
    // different moments.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    millisecond = static_cast<std::int32_t>(millis < 0 ? millis + 1000 : millis);
    second = local.tm_sec;
    minute = local.tm_min;
    hour = local.tm_hour;
    day = local.tm_mday;
    // tm counts months from 0 and years from 1900: 0 and 124 become month 1 of 2024.
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
    IsUTC = false;
}

DateTime DateTime::fromFields(std::int32_t millisecond, std::int32_t second, std::int32_t minute,
                              std::int32_t hour, std::int32_t day, std::int32_t month,
                              std::int32_t year, bool isUtc)
{
    // The tag constructor avoids a needless clock reading and local time conversion.
    DateTime t{NoClock{}};
    t.millisecond = millisecond;
    t.second = second;
    t.minute = minute;
    t.hour = hour;
    t.day = day;
    t.month = month;
    t.year = year;
    t.IsUTC = isUtc;
    return t;
}

} // namespace quorva::util
