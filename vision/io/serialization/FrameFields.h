#pragma once

#include <cstddef>

#include "vision/analysis/Frame.h"
#include "vision/analysis/FrameObject.h"
#include "vision/breakup/Cut.h"
#include "vision/breakup/Cuts.h"
#include "vision/database/Matching.h"
#include "vision/database/Matchings.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/GeometryFields.h"
#include "vision/io/serialization/RecordDescription.h"

// Descriptions of the analysed frame and its matchings (see RecordDescription.h). Counts are
// clamped into their slots when written, so a damaged record in memory is never written past
// its arrays; the point pool and the last-object arrays of a frame are not part of it.
namespace quorva::io::serialization {

// Cut: 20 bytes.
template <typename Visitor, RecordOf<breakup::Cut> Cut> void describe(Visitor& v, Cut& cut)
{
    v.point("Point1", cut.Point1, Q(14));
    v.field("Point1Index", cut.Point1Index);
    v.point("Point2", cut.Point2, Q(14));
    v.field("Point2Index", cut.Point2Index);
    v.field("ObjectIndex", cut.ObjectIndex);
}

// The divider's cuts of a frame: the search time, then at most 25 cuts.
template <typename Visitor, RecordOf<breakup::Cuts> Cuts> void describe(Visitor& v, Cuts& cuts)
{
    v.field("ElapsedTime", cuts.ElapsedTime);
    v.group("Cuts", [&] {
        v.count("Count", cuts.Count, breakup::Cuts::MaxCuts, "cut count");
        forEachUsed(cuts.Count, breakup::Cuts::MaxCuts,
                    [&](std::size_t i) { v.group("Cut", [&] { describe(v, cuts.Cut[i]); }); });
    });
}

// Frame object: its flags, outline, descriptor and at most 100 inner contours.
template <typename Visitor, RecordOf<analysis::FrameObject> Object>
void describe(Visitor& v, Object& object)
{
    v.field("ID", object.ID);
    v.field("Cropped", object.Cropped);
    v.field("Clipped", object.Clipped);
    v.group("Polygon", [&] { describe(v, object.Polygon); });
    v.group("FourierDescriptor", [&] { describe(v, object.FourierDescriptor); });
    v.group("InnerContours", [&] {
        v.count("InnerContourCount", object.InnerContourCount, limits::MaxInnerContours,
                "inner contour count");
        forEachUsed(object.InnerContourCount, limits::MaxInnerContours, [&](std::size_t i) {
            v.group("InnerContour",
                    [&] { v.group("Polygon", [&] { describe(v, object.InnerContours[i]); }); });
        });
    });
}

// Frame: the times and flags, the cuts, then at most 25 objects. An empty frame is 32 bytes.
template <typename Visitor, RecordOf<analysis::Frame> Frame> void describe(Visitor& v, Frame& frame)
{
    v.field("ElapsedTime1stRun", frame.ElapsedTime1stRun);
    v.field("ElapsedTime2ndRun", frame.ElapsedTime2ndRun);
    v.field("BrokenUp", frame.BrokenUp);
    v.field("ReAnalyzed", frame.ReAnalyzed);
    v.group("Cuts", [&] { describe(v, frame.Cuts); });
    v.group("Objects", [&] {
        v.count("ObjectCount", frame.ObjectCount, limits::MaxObjects, "object count");
        v.count("LastObjectCount", frame.LastObjectCount, limits::MaxObjects, "last object count");
        forEachUsed(frame.ObjectCount, limits::MaxObjects, [&](std::size_t i) {
            v.group("Object", [&] { describe(v, frame.Objects[i]); });
        });
    });
}

// Matching: 20 bytes; the position is Q21 world units.
template <typename Visitor, RecordOf<database::Matching> Matching>
void describe(Visitor& v, Matching& matching)
{
    v.field("TemplateID", matching.TemplateID);
    v.group("Position", [&] {
        v.field("x", matching.PositionX, Q(21));
        v.field("y", matching.PositionY, Q(21));
    });
    v.field("Rotation", matching.Rotation, Q(15));
    v.field("Confidence", matching.Confidence, Q(15));
    v.field("Error", matching.Error, Q(15));
    v.field("PossibleCuts", matching.PossibleCuts);
}

// Matchings: the time, then at most 25 matchings.
template <typename Visitor, RecordOf<database::Matchings> Matchings>
void describe(Visitor& v, Matchings& matchings)
{
    v.field("ElapsedTime", matchings.ElapsedTime);
    v.group("Matchings", [&] {
        v.count("Count", matchings.count, database::Matchings::MaxMatchings, "matching count");
        forEachUsed(matchings.count, database::Matchings::MaxMatchings, [&](std::size_t i) {
            v.group("Matching", [&] { describe(v, matchings.Matching[i]); });
        });
    });
}

} // namespace quorva::io::serialization
