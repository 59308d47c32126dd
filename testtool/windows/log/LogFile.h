#pragma once

#include "vision/io/serialization/XmlWriter.h"
#include "vision/logging/Logger.h"

namespace tirsel::windows::log {

// Writes a logger into a log document (*.wpn), as describe(LoggerSnapshot) lists its fields.
// The entries are one copy of the ring taken under the logger's lock, so the file is consistent
// while other threads go on logging.
void writeLogger(quorva::io::serialization::XmlWriter& writer,
                 const quorva::logging::Logger& logger);

} // namespace tirsel::windows::log
