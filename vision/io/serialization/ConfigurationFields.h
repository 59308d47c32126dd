#pragma once

#include "vision/breakup/BreakupConfig.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/RecordDescription.h"

// Descriptions of the components' configuration records (see RecordDescription.h): one field
// list each, for their binary bodies and their XML sections alike.
namespace quorva::io::serialization {

// Polygon divider configuration: 5 bytes.
template <typename Visitor, RecordOf<breakup::BreakupConfig> Config>
void describe(Visitor& v, Config& config)
{
    v.field("Enabled", config.Enabled);
    v.field("MaxCutLength", config.MaxCutLength, Q(30));
}

} // namespace quorva::io::serialization
