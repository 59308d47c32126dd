#pragma once

#include <cstdint>
#include <string>

#include "vision/util/DateTime.h"

namespace quorva::logging {

enum LogLevel : std::int32_t { FINE = 0, INFO = 1, WARNING = 2, FATAL = 3 };

// The name of a level: "FINE", "INFO", "WARNING", "FATAL", otherwise "UNKNOWN".
const char* levelName(std::int32_t level);

// One log entry: local time of creation, level and text.
struct LogEntry {
    LogEntry(std::string text, std::int32_t level) : level(level), text(std::move(text)) {}
    LogEntry(quorva::util::DateTime time, std::int32_t level, std::string text)
        : time(time), level(level), text(std::move(text))
    {
    }

    quorva::util::DateTime time;
    std::int32_t level = INFO;
    std::string text;
};

} // namespace quorva::logging
