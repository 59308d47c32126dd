/*
 * Writes and reads the database contents through their one description; reading fills a new
 * record, which is returned only when the whole walk succeeded.
 */
#include "vision/io/serialization/TemplateDatabaseBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/DatabaseFields.h"

namespace quorva::io::serialization {

void writeTemplateDatabase(BinaryWriter& writer, const DatabaseContents& contents)
{
    BinaryOut(writer).write(contents);
}

DatabaseContents readTemplateDatabase(BinaryReader& reader)
{
    return BinaryIn(reader).read<DatabaseContents>();
}

} // namespace quorva::io::serialization
