#pragma once

#include <array>
#include <cstdint>

#include "vision/analysis/FourierDescriptor.h"
#include "vision/analysis/Limits.h"
#include "vision/analysis/Polygon.h"

namespace quorva::analysis {

// One object of a frame: its outer outline, descriptor, flags and inner contours.
class FrameObject {
public:
    // Follows the object from image to image; -1 until assigned.
    std::int32_t ID = -1;
    // Made by the polygon divider.
    bool Cropped = false;
    // The outline touches an active side of the clipping frame.
    bool Clipped = false;
    analysis::Polygon Polygon;
    analysis::FourierDescriptor FourierDescriptor;
    // Positions relative to Polygon.Position; only the first InnerContourCount are in use.
    std::array<analysis::Polygon, MaxInnerContours> InnerContours;
    std::int32_t InnerContourCount = 0;

    FrameObject() = default;
    FrameObject(const FrameObject& other);
    // Copies ID, the flags, the outline, the descriptor, the count and the first
    // InnerContourCount inner contours (deep copies); later inner contours of the target stay
    // as they are. A count outside 0..100 is clamped.
    FrameObject& operator=(const FrameObject& other);
    // Takes over the outlines of the source (owned or borrowed) without copying vertices.
    FrameObject(FrameObject&& other) noexcept;
    FrameObject& operator=(FrameObject&& other) noexcept;
};

} // namespace quorva::analysis
