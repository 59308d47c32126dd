#pragma once

#include <cstdint>

namespace quorva::camera {

// Source of the current camera image size (pixels), asked by the analyzer for its clipping test.
// The camera implements it; tests and stand-alone analyzers pass their own.
class ImageSizeProvider {
public:
    virtual ~ImageSizeProvider() = default;
    virtual std::int16_t imageWidth() const = 0;
    virtual std::int16_t imageHeight() const = 0;
};

} // namespace quorva::camera
