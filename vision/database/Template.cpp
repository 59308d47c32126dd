/*
 * Deep-copies learned templates while touching just the inner-contour slots in use. The copy
 * constructor runs through the copy assignment, whose loop bound comes from usedInnerContours().
 */
#include "vision/database/Template.h"

namespace quorva::database {

// The default member initialisers run before the assignment, so slots past the used count hold
// defaults here, whereas a plain assignment leaves the target's old entries in them.
Template::Template(const Template& other)
{
    *this = other;
}

Template& Template::operator=(const Template& other)
{
    if (this == &other) {
        return *this;
    }
    ID = other.ID;
    Rotation = other.Rotation;
    Height = other.Height;
    GripPoint = other.GripPoint;
    GripHeight = other.GripHeight;
    GripRotation = other.GripRotation;
    Polygon = other.Polygon;
    FirstInnerContourAngle = other.FirstInnerContourAngle;
    // Copied unclamped: a count of -3 stays -3 in the copy, while the loop below copies no slot.
    InnerContourCount = other.InnerContourCount;
    ConsiderInnerContours = other.ConsiderInnerContours;
    FourierDescriptor = other.FourierDescriptor;
    FourierDescriptorRotated = other.FourierDescriptorRotated;
    const std::int32_t used = other.usedInnerContours();
    for (std::int32_t i = 0; i < used; ++i) {
        const auto k = static_cast<std::size_t>(i);
        InnerContours[k] = other.InnerContours[k];
        IsActive[k] = other.IsActive[k];
        Length[k] = other.Length[k];
        Distance[k] = other.Distance[k];
        Angle[k] = other.Angle[k];
    }
    return *this;
}

std::int32_t Template::usedInnerContours() const
{
    if (InnerContourCount < 0) {
        return 0;
    }
    return InnerContourCount > MaxInnerContours ? MaxInnerContours : InnerContourCount;
}

} // namespace quorva::database
