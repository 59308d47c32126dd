#pragma once

#include <cstdint>
#include <string>

#include "vision/logging/LogEntry.h"

namespace quorva::logging {

class Logging;

// Published by the registry for every new entry, on the logging thread, while that logger's
// mutex is held. Valid only during the call.
struct LogEvent {
    Logging* source = nullptr;
    const std::string* loggerName = nullptr;
    std::int32_t loggerIndex = 0;
    const LogEntry* entry = nullptr;
};

} // namespace quorva::logging
