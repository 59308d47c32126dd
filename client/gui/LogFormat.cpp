#include "client/gui/LogFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace quorva::gui {

namespace {
// Server entries arrive with whatever field values the peer sent; keeping them in a range
// strftime can add its offsets to without overflow shows odd values oddly instead of failing.
int bounded(std::int32_t value)
{
    return static_cast<int>(std::clamp<std::int32_t>(value, -1000000, 1000000));
}
} // namespace

std::string formatLogTime(const quorva::util::DateTime& time)
{
    std::tm fields{};
    fields.tm_sec = bounded(time.second);
    fields.tm_min = bounded(time.minute);
    fields.tm_hour = bounded(time.hour);
    fields.tm_mday = bounded(time.day);
    fields.tm_mon = bounded(time.month) - 1;
    fields.tm_year = bounded(time.year) - 1900;
    char buffer[35];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%m/%d/%Y %H:%M:%S", &fields);
    std::string text(buffer, length);
    char milliseconds[16];
    std::snprintf(milliseconds, sizeof milliseconds, ".%03d", bounded(time.millisecond));
    text += milliseconds;
    return text;
}

const char* logLevelName(const quorva::logging::LogEntry& entry)
{
    return quorva::logging::levelName(entry.level);
}

} // namespace quorva::gui
