#pragma once

#include <cstddef>
#include <string_view>

#include "vision/breakup/BreakupConfig.h"
#include "vision/camera/CameraConfig.h"
#include "vision/camera/CameraFactory.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/DatabaseConfig.h"
#include "vision/database/Transform.h"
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

// A transform matrix's six values a..f as three columns of x and y: column i holds values 2i and
// 2i + 1, the order of the binary body.
template <typename Visitor, typename Matrix>
void describeMatrix(Visitor& v, std::string_view name, Matrix& matrix)
{
    static constexpr std::string_view Columns[] = {"column0", "column1", "column2"};
    v.group(name, [&] {
        for (std::size_t c = 0; c < 3; ++c) {
            v.group(Columns[c], [&] {
                v.field("x", matrix[2 * c], Q(15));
                v.field("y", matrix[2 * c + 1], Q(15));
            });
        }
    });
}

// Transform: 70 bytes.
template <typename Visitor, RecordOf<database::Transform> Transform>
void describe(Visitor& v, Transform& transform)
{
    describeMatrix(v, "BaseMatrix", transform.BaseMatrix);
    v.field("ScaleX", transform.ScaleX, Q(15));
    v.field("ScaleY", transform.ScaleY, Q(15));
    v.field("OffsetX", transform.OffsetX, Q(15));
    v.field("OffsetY", transform.OffsetY, Q(15));
    v.field("Rotation", transform.Rotation, Q(15));
    v.field("FlipAxes", transform.FlipAxes);
    v.field("RotateFirst", transform.RotateFirst);
    describeMatrix(v, "CombinedMatrix", transform.CombinedMatrix);
}

// Database configuration: the comparator's name and the transform.
template <typename Visitor, RecordOf<database::DatabaseConfig> Config>
void describe(Visitor& v, Config& config)
{
    v.entry("ComparatorName", config.implementation, database::ComparatorFactory::singleton(),
            "comparator");
    v.group("Transform", [&] { describe(v, config.transform); });
}

} // namespace quorva::io::serialization
