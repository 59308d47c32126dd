#pragma once

#include <cstdint>

#include "vision/image/Image.h"

namespace dolvane::tasks::camera {

// Copies the region (x, y, width, height; image pixels) of source into target, which then owns
// a buffer of exactly the copied size with the source's channels, format and colour space. Both
// corners are clamped to the source first, so a region reaching past an edge is cut there. Grey,
// interleaved and planar images are copied row by row (each plane of a planar image apart). An
// empty source or a region that is empty after clamping gives an empty target. O(region bytes).
void copyImageRegion(const quorva::image::Image& source, std::int32_t x, std::int32_t y,
                     std::int32_t width, std::int32_t height, quorva::image::Image& target);

} // namespace dolvane::tasks::camera
