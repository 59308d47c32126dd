#pragma once

#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/serialization/DatabaseContents.h"

namespace quorva::io::serialization {

// Template database (answer of GetDatabase, body of SetDatabase); its fields:
// describe(DatabaseContents) in DatabaseFields.h.
void writeTemplateDatabase(BinaryWriter& writer, const DatabaseContents& contents);
// Reads and checks the whole body; nothing outside the returned record is touched, so a cut or
// refused body leaves the live database as it was (commit with DatabaseContents::applyTo).
DatabaseContents readTemplateDatabase(BinaryReader& reader);

} // namespace quorva::io::serialization
