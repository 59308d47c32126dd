#pragma once

#include <cstdint>

namespace quorva::analysis {

// Rectangle of the image that is analysed, in pixels. A width or height of 0 (the default), or
// an origin outside the image, means the whole image.
struct RegionOfInterest {
    std::int16_t X = 0;
    std::int16_t Y = 0;
    std::int16_t Width = 0;
    std::int16_t Height = 0;
};

} // namespace quorva::analysis
