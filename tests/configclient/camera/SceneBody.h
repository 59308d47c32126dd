#pragma once

// Messages of the test-tool channel that replace a camera server's image with a known scene.

#include <cstdint>
#include <string>

namespace quorva::test {

// Body of SetCameraSource for a grey image of width x height; `pixels` holds its rows, top first,
// one byte a pixel.
std::string greyImageBody(int width, int height, const std::string& pixels);

// Body of SetCameraSource: a 640 x 480 grey image of value `background` with the rectangle
// [x0, x1) x [y0, y1) of value `part`.
std::string sceneBody(int x0, int y0, int x1, int y1, std::uint8_t part = 200,
                      std::uint8_t background = 30);

} // namespace quorva::test
