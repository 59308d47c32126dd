#pragma once

#include "vision/io/serialization/XmlWriter.h"
#include "vision/logging/LoggingSnapshot.h"

namespace quorva::io::serialization {

// A logger in a log document, into the writer's current element; its fields:
// describe(LoggerSnapshot) in LoggingFields.h.
void writeLogger(XmlWriter& writer, const logging::LoggerSnapshot& logger);

} // namespace quorva::io::serialization
