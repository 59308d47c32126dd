/*
 * Gives comparators and templates their binary form by walking their descriptions with BinaryOut
 * or BinaryIn. Each function wraps the caller's writer or reader in a visitor for one call, so the
 * layout is set by the descriptions and not here. Comparator parameters are chosen by a name that
 * the caller passes in, so reading them back takes the name they were written under.
 */
#include "vision/io/serialization/TemplateBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/ComparatorFields.h"
#include "vision/io/serialization/GeometryBody.h"
#include "vision/io/serialization/TemplateFields.h"

namespace quorva::io::serialization {

using database::comparators::AdvancedComparator;
using database::comparators::StereoComparator;

void writeAdvancedComparator(BinaryWriter& writer, const AdvancedComparator& comparator)
{
    BinaryOut(writer).write(comparator);
}

AdvancedComparator readAdvancedComparator(BinaryReader& reader)
{
    return BinaryIn(reader).read<AdvancedComparator>();
}

void writeStereoComparator(BinaryWriter& writer, const StereoComparator& comparator)
{
    BinaryOut(writer).write(comparator);
}

StereoComparator readStereoComparator(BinaryReader& reader)
{
    return BinaryIn(reader).read<StereoComparator>();
}

void writeComparatorParameters(BinaryWriter& writer, std::string_view comparatorName,
                               const database::Comparator* comparator)
{
    BinaryOut out(writer);
    describeComparatorParameters(out, comparatorName, comparator);
}

std::unique_ptr<database::Comparator> readComparatorParameters(BinaryReader& reader,
                                                               std::string_view comparatorName)
{
    // Starts null and is handed to the description, which puts the comparator for comparatorName
    // into it; ownership then passes to the caller.
    std::unique_ptr<database::Comparator> comparator;
    BinaryIn in(reader);
    describeComparatorParameters(in, comparatorName, comparator);
    return comparator;
}

void writeTemplate(BinaryWriter& writer, const database::Template& templ)
{
    BinaryOut(writer).write(templ);
}

database::Template readTemplate(BinaryReader& reader)
{
    return BinaryIn(reader).read<database::Template>();
}

} // namespace quorva::io::serialization
