/*
 * Fixes which fields of each configuration record are carried, under which names and in which
 * order. Each describe function hands the fields to a visitor, and the visitor decides whether
 * they are written or read and in what form. One template serves both directions: a writing
 * visitor such as BinaryOut passes a const record, while a reading one passes a record it can
 * fill. Larger records build on smaller ones, as the analyzer does with the clipping sides and the
 * database configuration with the transform.
 */
#pragma once

#include <cstddef>
#include <string_view>

#include "vision/analysis/AnalyzerConfig.h"
#include "vision/analysis/ClippingFrameSide.h"
#include "vision/analysis/extraction/PolygonExtractorFactory.h"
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
    // The entry is carried by name, not by pointer. The factory accessor is passed uncalled, so
    // the visitor decides whether it needs the factory.
    v.entry("Implementation", config.implementation, &camera::CameraFactory::singleton, "camera");
    // The binary body has no names in it, so moving, adding or removing a line, or changing a
    // member's width, shifts what every later byte means.
    v.field("TriggerMode", config.TriggerMode);
    // The format does not touch the binary body: BinaryOut ignores it and writes the member's
    // bits.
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

// One side of the clipping frame.
template <typename Visitor, RecordOf<analysis::ClippingFrameSide> Side>
void describe(Visitor& v, Side& side)
{
    v.field("Size", side.Size, Q(14));
    v.field("Active", side.Active);
}

// Analyzer configuration: the polygon extractor's name, then 48 bytes.
template <typename Visitor, RecordOf<analysis::AnalyzerConfig> Config>
void describe(Visitor& v, Config& config)
{
    // The name has no fixed length, so the offsets of the fields after it depend on the chosen
    // extractor.
    v.entry("PolygonExtractor", config.implementation,
            &analysis::extraction::PolygonExtractorFactory::singleton, "polygon extractor");
    v.field("MinPolygonSize", config.MinPolygonSize, Q(15));
    v.field("MaxPolygonSize", config.MaxPolygonSize, Q(15));
    v.field("MaxPolygonError", config.MaxPolygonError, Q(15));
    v.field("AllowNestedObjects", config.AllowNestedObjects);
    v.field("PerformLensCorrection", config.PerformLensCorrection);
    // Groups add no bytes to the binary body; they only nest the names for visitors that use them.
    v.group("LensCorrectionParams", [&] {
        v.group("K1", [&] {
            // The names count from 1 and the array from 0, so Q1 is K1[0] and Q4 is K1[3].
            v.field("Q1", config.LensCorrectionParams.K1[0], Q(30));
            v.field("Q2", config.LensCorrectionParams.K1[1], Q(30));
            v.field("Q3", config.LensCorrectionParams.K1[2], Q(30));
            v.field("Q4", config.LensCorrectionParams.K1[3], Q(30));
        });
    });
    v.group("ClippingFrame", [&] {
        // The four sides share one field list, and only the group name tells them apart; in the
        // binary body it is their order alone.
        v.group("Top", [&] { describe(v, config.ClippingFrame.Top); });
        v.group("Right", [&] { describe(v, config.ClippingFrame.Right); });
        v.group("Bottom", [&] { describe(v, config.ClippingFrame.Bottom); });
        v.group("Left", [&] { describe(v, config.ClippingFrame.Left); });
    });
    v.group("ROI", [&] {
        v.field("X", config.ROI.X);
        v.field("Y", config.ROI.Y);
        v.field("Width", config.ROI.Width);
        v.field("Height", config.ROI.Height);
    });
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
    // Static, so the lambdas can use it without capturing it.
    static constexpr std::string_view Columns[] = {"column0", "column1", "column2"};
    v.group(name, [&] {
        for (std::size_t c = 0; c < 3; ++c) {
            // The body refers to the loop's c, so a visitor has to run it before group returns, as
            // BinaryOut does.
            v.group(Columns[c], [&] {
                // Column 1, for example, takes matrix[2] as x and matrix[3] as y.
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
    // Each matrix has 6 values and there are 5 single ones: 17 values of 4 bytes and 2 flags of 1
    // byte make the 70 bytes.
    describeMatrix(v, "BaseMatrix", transform.BaseMatrix);
    v.field("ScaleX", transform.ScaleX, Q(15));
    v.field("ScaleY", transform.ScaleY, Q(15));
    v.field("OffsetX", transform.OffsetX, Q(15));
    v.field("OffsetY", transform.OffsetY, Q(15));
    v.field("Rotation", transform.Rotation, Q(15));
    v.field("FlipAxes", transform.FlipAxes);
    v.field("RotateFirst", transform.RotateFirst);
    // Carried as stored: nothing here derives it from the fields above, so it has to be up to date
    // before writing.
    describeMatrix(v, "CombinedMatrix", transform.CombinedMatrix);
}

// Database configuration: the comparator's name and the transform.
template <typename Visitor, RecordOf<database::DatabaseConfig> Config>
void describe(Visitor& v, Config& config)
{
    v.entry("ComparatorName", config.implementation, &database::ComparatorFactory::singleton,
            "comparator");
    // The comparator's parameters are not part of this record; DatabaseContents adds them after
    // it.
    v.group("Transform", [&] { describe(v, config.transform); });
}

} // namespace quorva::io::serialization
