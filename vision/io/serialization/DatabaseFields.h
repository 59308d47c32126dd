/*
 * Describes a whole template database by chaining the descriptions of its configuration,
 * comparator and templates.
 */
#pragma once

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/ComparatorFields.h"
#include "vision/io/serialization/ConfigurationFields.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/FactoryEntryNames.h"
#include "vision/io/serialization/RecordDescription.h"
#include "vision/io/serialization/TemplateFields.h"

namespace quorva::io::serialization {

// Template database (see RecordDescription.h): its configuration, the parameters of the
// comparator it names, and at most 32 templates.
template <typename Visitor, RecordOf<DatabaseContents> Contents>
void describe(Visitor& v, Contents& contents)
{
    // Comes first because the name in it decides which parameters follow; on reading, the next
    // call uses the entry just filled in here.
    v.group("Configuration", [&] { describe(v, contents.config); });
    describeComparatorParameters(v, entryName(contents.config.implementation),
                                 comparatorOf(contents.comparator));
    // The auto parameter lets one body take const templates when writing and changeable ones when
    // reading.
    v.list("TemplateCount", "", contents.templates, limits::MaxTemplates, "template count",
           Excess::Refuse, [&](auto& templ) { v.group("Template", [&] { describe(v, templ); }); });
}

} // namespace quorva::io::serialization
