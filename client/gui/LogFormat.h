#pragma once

#include <string>

#include "vision/logging/LogEntry.h"
#include "vision/util/DateTime.h"

namespace quorva::gui {

// The entry's local time as "MM/DD/YYYY hh:mm:ss.mmm" (month first, 24-hour clock).
std::string formatLogTime(const quorva::util::DateTime& time);

// "FINE", "INFO", "WARNING", "FATAL" for levels 0 to 3, "UNKNOWN" for any other level.
const char* logLevelName(const quorva::logging::LogEntry& entry);

} // namespace quorva::gui
