#pragma once

#include <array>
#include <cstdint>

#include "vision/analysis/FourierDescriptor.h"
#include "vision/analysis/Limits.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/analysis/Polygon.h"

namespace quorva::database {

// A learned object: its outline and inner contours in a normalised orientation, the inner-contour
// features the AdvancedComparator compares rank by rank, and two Fourier descriptors (as learned
// and turned by a half turn). Height, GripHeight, GripRotation and IsActive are carried for the
// clients and the robot protocols; matching does not read them.
struct Template {
    static constexpr std::int32_t MaxInnerContours = analysis::MaxInnerContours;
    static constexpr std::int32_t DefaultGripRotation = 51472; // pi/2, Q15

    std::int32_t ID = -1;
    std::int32_t Rotation = 0; // Q15 radians, added to the object's rotation
    std::int32_t Height = 0;
    // Q15, relative to the outline's centre in the template's orientation.
    analysis::PackedPoint GripPoint = 0;
    std::int32_t GripHeight = 0;
    std::int32_t GripRotation = DefaultGripRotation; // Q15 radians
    analysis::Polygon Polygon;                       // owned points
    std::array<analysis::Polygon, MaxInnerContours> InnerContours{};
    std::array<bool, MaxInnerContours> IsActive{};
    std::array<std::int32_t, MaxInnerContours> Length{};   // Q15, ascending
    std::array<std::int32_t, MaxInnerContours> Distance{}; // Q28 from the centre, ascending
    std::array<std::int32_t, MaxInnerContours> Angle{};    // Q15 radians, gaps around the centre
    std::int32_t FirstInnerContourAngle = 0;               // Q15 radians
    std::int32_t InnerContourCount = 0;
    bool ConsiderInnerContours = true;
    analysis::FourierDescriptor FourierDescriptor;
    analysis::FourierDescriptor FourierDescriptorRotated; // the outline turned by pi

    Template() = default;
    // Copies every scalar, the outline and both descriptors, and the first InnerContourCount
    // inner contours and feature entries (deep copies); the other slots keep their values.
    Template(const Template& other);
    Template& operator=(const Template& other);
    Template(Template&&) noexcept = default;
    Template& operator=(Template&&) noexcept = default;
    ~Template() = default;

    // InnerContourCount clamped into 0..MaxInnerContours, for loops over the used slots.
    std::int32_t usedInnerContours() const;
};

} // namespace quorva::database
