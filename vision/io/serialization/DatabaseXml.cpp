/*
 * Runs the field descriptions of templates and of the database section through XmlOut to write and
 * XmlIn to read, so both directions share one field order; the readers return a new record.
 */
#include "vision/io/serialization/DatabaseXml.h"

#include "vision/io/serialization/DatabaseFields.h"
#include "vision/io/serialization/XmlIn.h"
#include "vision/io/serialization/XmlOut.h"

namespace quorva::io::serialization {

void writeTemplate(XmlWriter& writer, const database::Template& templ)
{
    XmlOut(writer).write(templ);
}

database::Template readTemplate(XmlReader& reader)
{
    return XmlIn(reader).read<database::Template>();
}

void writeDatabaseSection(XmlWriter& writer, const DatabaseContents& contents)
{
    XmlOut(writer).write(contents);
}

DatabaseContents readDatabaseSection(XmlReader& reader)
{
    return XmlIn(reader).read<DatabaseContents>();
}

} // namespace quorva::io::serialization
