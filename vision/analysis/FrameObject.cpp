/*
 * Copies and moves objects by touching only the inner contours in use, so the cost follows their
 * count and not the array's capacity. Both constructors start from the default member values and
 * hand over to the matching assignment.
 */
#include "vision/analysis/FrameObject.h"

#include <utility>

namespace quorva::analysis {

FrameObject::FrameObject(const FrameObject& other)
{
    *this = other;
}

FrameObject& FrameObject::operator=(const FrameObject& other)
{
    if (this == &other) {
        return *this;
    }
    ID = other.ID;
    Cropped = other.Cropped;
    Clipped = other.Clipped;
    Polygon = other.Polygon;
    FourierDescriptor = other.FourierDescriptor;
    std::int32_t n = other.InnerContourCount;
    n = n < 0 ? 0 : (n > MaxInnerContours ? MaxInnerContours : n);
    InnerContourCount = n;
    for (std::int32_t i = 0; i < n; ++i) {
        InnerContours[static_cast<std::size_t>(i)] =
            other.InnerContours[static_cast<std::size_t>(i)];
    }
    return *this;
}

// The named parameter is an lvalue, so without std::move the copying assignment would run.
FrameObject::FrameObject(FrameObject&& other) noexcept
{
    *this = std::move(other);
}

FrameObject& FrameObject::operator=(FrameObject&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    ID = other.ID;
    Cropped = other.Cropped;
    Clipped = other.Clipped;
    Polygon = std::move(other.Polygon);
    FourierDescriptor = other.FourierDescriptor;
    std::int32_t n = other.InnerContourCount;
    n = n < 0 ? 0 : (n > MaxInnerContours ? MaxInnerContours : n);
    // The source's own count is left as it was although its contours have been moved from, so it
    // should be reassigned before its contours are read again.
    InnerContourCount = n;
    for (std::int32_t i = 0; i < n; ++i) {
        InnerContours[static_cast<std::size_t>(i)] =
            std::move(other.InnerContours[static_cast<std::size_t>(i)]);
    }
    return *this;
}

} // namespace quorva::analysis
