#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vision/logging/LogEntry.h"

namespace quorva::logging {

// Copy of one logger's ring, oldest entry first.
struct LoggerSnapshot {
    std::string name;
    std::int32_t index = 0;
    std::vector<LogEntry> entries;
};

// Copy of the whole logging state, taken under the logger locks and then used without them (so a
// sender never holds a logger lock while it writes to a socket).
struct LoggingSnapshot {
    bool logToConsole = true;
    std::vector<LoggerSnapshot> loggers;
};

} // namespace quorva::logging
