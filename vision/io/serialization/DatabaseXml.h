#pragma once

#include "vision/database/Template.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

// XML of templates and of the template database section.
namespace quorva::io::serialization {

// The children of "Template"; its fields: describe(Template) in TemplateFields.h.
void writeTemplate(XmlWriter& writer, const database::Template& templ);
database::Template readTemplate(XmlReader& reader);

// The database section; its fields: describe(DatabaseContents) in DatabaseFields.h.
void writeDatabaseSection(XmlWriter& writer, const DatabaseContents& contents);
// Reads and checks the whole section into a record of its own; commit it with
// DatabaseContents::applyTo.
DatabaseContents readDatabaseSection(XmlReader& reader);

} // namespace quorva::io::serialization
