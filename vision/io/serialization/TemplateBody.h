#pragma once

#include <memory>
#include <string_view>

#include "vision/database/Comparator.h"
#include "vision/database/Template.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"

namespace quorva::io::serialization {

// Comparator parameters; their fields: describe(AdvancedComparator), describe(StereoComparator)
// in ComparatorFields.h.
void writeAdvancedComparator(BinaryWriter& writer,
                             const database::comparators::AdvancedComparator& comparator);
database::comparators::AdvancedComparator readAdvancedComparator(BinaryReader& reader);

void writeStereoComparator(BinaryWriter& writer,
                           const database::comparators::StereoComparator& comparator);
database::comparators::StereoComparator readStereoComparator(BinaryReader& reader);

// The parameters that belong to the comparator entry's name (nothing for other names), with the
// values of `comparator` when it is of that type and the defaults otherwise
// (describeComparatorParameters in ComparatorFields.h).
void writeComparatorParameters(BinaryWriter& writer, std::string_view comparatorName,
                               const database::Comparator* comparator);
// A comparator of the named entry with the parameters read for it (defaults for a comparator
// without parameter body). Throws SerializationException for an unknown name.
std::unique_ptr<database::Comparator> readComparatorParameters(BinaryReader& reader,
                                                               std::string_view comparatorName);

// Template; its fields: describe(Template) in TemplateFields.h.
void writeTemplate(BinaryWriter& writer, const database::Template& templ);
database::Template readTemplate(BinaryReader& reader);

} // namespace quorva::io::serialization
