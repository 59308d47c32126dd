#pragma once

#include <cstdint>

#include "vision/analysis/ClippingFrameConfig.h"

namespace dolvane::tasks::recognition {

// The geometry of editing the analyzer's clipping frame on the result picture, in Q14 image
// units (1.0 = half the image width). Each side's value is the width of its band from that
// image edge inward. Sums are formed in 32 bits and a side stored back is saturated to 16 bits,
// so an edge dragged far outside gives the most negative band instead of a wrapped one.
class ClippingFrameEditor {
public:
    // Side and edge codes, also the bits of a band set.
    static constexpr int Top = 1;
    static constexpr int Right = 2;
    static constexpr int Bottom = 4;
    static constexpr int Left = 8;

    struct Hover {
        int bands = 0; // bands under the point, plus the hovered edge's bit
        int edge = 0;  // the inner edge under the point, 0 for none
    };

    // For an image of width x height pixels.
    ClippingFrameEditor(int width, int height);

    // Distance of the top and bottom image edges from the centre (12288 for 640 x 480).
    std::int32_t halfHeight() const { return m_halfHeight; }
    // How close to an inner edge counts as on it (123 for 640 x 480).
    std::int32_t tolerance() const { return m_tolerance; }

    // Inner edge of a side as a coordinate: y for top and bottom, x for right and left.
    std::int32_t innerEdge(const quorva::analysis::ClippingFrameConfig& frame, int side) const;
    // Bands and edge under the image point (X, Y); the active flags play no part.
    Hover hover(const quorva::analysis::ClippingFrameConfig& frame, std::int32_t x,
                std::int32_t y) const;
    // Moves the side's inner edge to the image point; not clamped to the image.
    void drag(quorva::analysis::ClippingFrameConfig& frame, int side, std::int32_t x,
              std::int32_t y) const;
    // Switches the first side present in the band set (top, right, bottom, left) on or off;
    // false when the set is empty.
    static bool toggle(quorva::analysis::ClippingFrameConfig& frame, int bands);

    static quorva::analysis::ClippingFrameSide& side(quorva::analysis::ClippingFrameConfig& frame,
                                                     int side);
    static const quorva::analysis::ClippingFrameSide&
    side(const quorva::analysis::ClippingFrameConfig& frame, int side);

    static std::int16_t saturate16(std::int32_t value);

private:
    std::int32_t m_halfHeight;
    std::int32_t m_tolerance;
};

} // namespace dolvane::tasks::recognition
