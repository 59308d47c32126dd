#pragma once

#include "vision/breakup/BreakupConfig.h"
#include "vision/camera/CameraConfig.h"
#include "vision/camera/CameraFactory.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/RecordDescription.h"

// Descriptions of the components' configuration records (see RecordDescription.h): one field
// list each, for their binary bodies and their XML sections alike.
namespace quorva::io::serialization {

// Camera configuration: the implementation's name, then 18 bytes.
template <typename Visitor, RecordOf<camera::CameraConfig> Config>
void describe(Visitor& v, Config& config)
{
    v.entry("Implementation", config.implementation, camera::CameraFactory::singleton(), "camera");
    v.field("TriggerMode", config.TriggerMode);
    v.field("ShutterTime", config.ShutterTime, AsUnsigned);
    v.field("Gain", config.Gain);
    v.field("ThresholdLow", config.ThresholdLow);
    v.field("ThresholdHigh", config.ThresholdHigh);
    v.field("LowerValH", config.LowerValH);
    v.field("GreaterValH", config.GreaterValH);
    v.field("LowerValS", config.LowerValS);
    v.field("GreaterValS", config.GreaterValS);
    v.field("LowerValV", config.LowerValV);
    v.field("GreaterValV", config.GreaterValV);
    v.field("Invert", config.Invert);
}

// Polygon divider configuration: 5 bytes.
template <typename Visitor, RecordOf<breakup::BreakupConfig> Config>
void describe(Visitor& v, Config& config)
{
    v.field("Enabled", config.Enabled);
    v.field("MaxCutLength", config.MaxCutLength, Q(30));
}

} // namespace quorva::io::serialization
