#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "vision/database/Comparator.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/io/serialization/FactoryEntryNames.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/RecordDescription.h"

// Descriptions of the comparators' parameters (see RecordDescription.h), and the one place that
// knows which comparator entries carry parameters.
namespace quorva::io::serialization {

// "Outer and inner contours": 20 bytes.
template <typename Visitor, RecordOf<database::comparators::AdvancedComparator> Comparator>
void describe(Visitor& v, Comparator& comparator)
{
    v.field("MaxError", comparator.MaxError, Q(30));
    v.field("CompareLengths", comparator.CompareLengths);
    v.field("CompareAngles", comparator.CompareAngles);
    v.field("CompareDistances", comparator.CompareDistances);
    v.field("CorrectRotation", comparator.CorrectRotation);
    v.field("LengthsMaxDiff", comparator.LengthsMaxDiff, Q(15));
    v.field("AnglesMaxDiff", comparator.AnglesMaxDiff, Q(15));
    v.field("DistMaxDiff", comparator.DistMaxDiff, Q(28));
}

// "Outer contours": 4 bytes.
template <typename Visitor, RecordOf<database::comparators::StereoComparator> Comparator>
void describe(Visitor& v, Comparator& comparator)
{
    v.field("MaxError", comparator.MaxError, Q(30));
}

// The parameters that belong to a comparator entry's name, as a group "Comparator". Written from
// `comparator` when it has that entry's type and from the type's defaults otherwise; read into a
// new comparator of that type, which replaces `comparator`. An entry without parameters writes
// nothing and reads as a new comparator of its own with its defaults; reading an unknown name is
// a SerializationException.
template <typename Visitor>
void describeComparatorParameters(
    Visitor& v, std::string_view name,
    std::conditional_t<Visitor::Reading, std::unique_ptr<database::Comparator>&,
                       const database::Comparator*>
        comparator)
{
    const auto parameters = [&](auto type) {
        using Parameters = typename decltype(type)::type;
        if constexpr (Visitor::Reading) {
            auto read = std::make_unique<Parameters>();
            v.group("Comparator", [&] { describe(v, *read); });
            comparator = std::move(read);
        } else {
            const Parameters defaults;
            const auto* typed = dynamic_cast<const Parameters*>(comparator);
            v.group("Comparator", [&] { describe(v, typed != nullptr ? *typed : defaults); });
        }
    };
    if (name == database::ComparatorFactory::AdvancedName) {
        parameters(std::type_identity<database::comparators::AdvancedComparator>());
    } else if (name == database::ComparatorFactory::StereoName) {
        parameters(std::type_identity<database::comparators::StereoComparator>());
    } else if constexpr (Visitor::Reading) {
        comparator =
            findEntry(database::ComparatorFactory::singleton(), name, "comparator")->create();
    }
}

// What describeComparatorParameters takes from a record's comparator: the object when written,
// the slot to fill when read.
inline const database::Comparator* comparatorOf(const std::unique_ptr<database::Comparator>& c)
{
    return c.get();
}
inline std::unique_ptr<database::Comparator>& comparatorOf(std::unique_ptr<database::Comparator>& c)
{
    return c;
}

} // namespace quorva::io::serialization
