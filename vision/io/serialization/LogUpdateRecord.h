#pragma once

#include <cstdint>
#include <string>

#include "vision/logging/LogEntry.h"

namespace quorva::io::serialization {

// The body of a LogUpdate notification: one new entry of a logger.
struct LogUpdateRecord {
    std::string LogName;
    std::int32_t index = 0;
    logging::LogEntry entry{util::DateTime::fromFields(0, 0, 0, 0, 0, 0, 0, false), 0, ""};
};

} // namespace quorva::io::serialization
