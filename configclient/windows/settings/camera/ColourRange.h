#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vision/image/Image.h"

namespace dolvane {

// Per-channel bounds of a selected image area, in channel order (hue, saturation, value for an
// HSV image; one entry for a grey image).
struct ColourRange {
    std::vector<int> minimums;
    std::vector<int> maximums;
};

// The smallest and largest byte of each channel of the area the camera view cut from the
// original image: a grey image gives one pair, a planar three-channel image three. Hue counts
// 192 steps per turn: when the hues of the area span more than half the circle they are taken to
// run through step 0, and the result then has a hue minimum above its maximum. An area with a
// width or height of 0 or below, an interleaved colour image, or a buffer that does not hold its
// planes gives nothing. O(width x height x channels).
std::optional<ColourRange> computeColourRange(const quorva::image::Image& image);

} // namespace dolvane
