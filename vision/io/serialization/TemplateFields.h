/*
 * Lists a template's fields once, for writing and reading in both the binary and the XML form. The
 * order of the calls is the order of the data, so moving, adding or dropping one changes the
 * stored forms. Nested outlines and descriptors are handed on to describe calls of their own.
 */
#pragma once

#include <cstddef>

#include "vision/database/Template.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/GeometryFields.h"
#include "vision/io/serialization/RecordDescription.h"

namespace quorva::io::serialization {

// Template (see RecordDescription.h). The five fields of an inner contour stand together, for
// each used contour in turn; at most 100 contours.
template <typename Visitor, RecordOf<database::Template> Template>
void describe(Visitor& v, Template& templ)
{
    v.field("ID", templ.ID);
    v.point("GripPoint", templ.GripPoint, Q(15));
    v.field("GripHeight", templ.GripHeight, Q(15));
    v.field("GripRotation", templ.GripRotation, Q(15));
    v.field("Rotation", templ.Rotation, Q(15));
    v.field("Height", templ.Height, Q(15));
    v.group("Polygon", [&] { describe(v, templ.Polygon); });
    v.group("InnerContours", [&] {
        v.field("ConsiderInnerContours", templ.ConsiderInnerContours);
        // Must come before the loop: when reading, it sets the InnerContourCount that the loop
        // runs on. When writing, both clamp alike, so a count of 120 gives 100 as the number and
        // 100 contours after it.
        v.count("InnerContourCount", templ.InnerContourCount, limits::MaxInnerContours,
                "inner contour count");
        forEachUsed(templ.InnerContourCount, limits::MaxInnerContours, [&](std::size_t i) {
            v.group("InnerContour",
                    [&] { v.group("Polygon", [&] { describe(v, templ.InnerContours[i]); }); });
            v.field("IsActive", templ.IsActive[i]);
            v.field("Length", templ.Length[i], Q(15));
            v.field("Distance", templ.Distance[i], Q(28));
            v.field("Angle", templ.Angle[i], Q(15));
        });
        v.field("FirstInnerContourAngle", templ.FirstInnerContourAngle, Q(15));
    });
    v.group("FourierDescriptor", [&] { describe(v, templ.FourierDescriptor); });
    v.group("FourierDescriptorRotated", [&] { describe(v, templ.FourierDescriptorRotated); });
}

} // namespace quorva::io::serialization
