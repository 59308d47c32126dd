#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "vision/logging/LogEntry.h"

namespace dolvane::windows::serverlog {

// One shown log line: "> " + time + " (" + level name + "): " + text, the text's bytes taken as
// Latin-1. Both log windows show entries in this form.
QString formatLogLine(const quorva::logging::LogEntry& entry);

// Each entry as its line, in order.
QStringList formatLogLines(const std::vector<quorva::logging::LogEntry>& entries);

} // namespace dolvane::windows::serverlog
