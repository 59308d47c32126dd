#pragma once

#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/util/DateTime.h"

namespace quorva::io::serialization {

// Time stamp; its fields: describe(DateTime) in LoggingFields.h.
void writeTimeStamp(BinaryWriter& writer, const util::DateTime& time);
util::DateTime readTimeStamp(BinaryReader& reader);

} // namespace quorva::io::serialization
