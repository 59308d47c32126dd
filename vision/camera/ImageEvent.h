#pragma once

#include <cstdint>

#include "vision/image/Image.h"

namespace quorva::camera {

class Camera;

// Published by the camera for every grabbed image, on its capture thread. Everything it points
// to is valid only during the call.
struct ImageEvent {
    Camera* source = nullptr;
    // The grey image; an empty image (no data) while the camera delivers no original image.
    const quorva::image::Image* originalImage = nullptr;
    // The binarized image: one channel, bytes 0 (background) or 255 (object).
    const quorva::image::Image* binarizedImage = nullptr;
    // The override counter current at the grab: 0 to 63 numbers the override image the frame
    // was grabbed from, 255 means the camera's own image source.
    const std::uint8_t* overrideCounter = nullptr;
};

} // namespace quorva::camera
