#pragma once

#include <cstdint>
#include <memory>

#include "vision/camera/CameraImpl.h"
#include "vision/image/Image.h"

namespace quorva::camera::unreal {

// Virtual camera of the PC server: one still image of 640 x 480 pixels, black until an override
// replaces it. Every grab binarizes the still image with the thresholds in effect.
class StillImgCam : public CameraImpl {
public:
    static constexpr std::int16_t Width = quorva::image::Image::DefaultWidth;
    static constexpr std::int16_t Height = quorva::image::Image::DefaultHeight;

    StillImgCam() = default;
    ~StillImgCam() override = default;

    bool isOpen() const override { return true; }
    // Creates the black still image and the binarized image. Throws CameraException
    // "Couldn't open camera." when they cannot be allocated.
    void open() override;
    void close() override;

    // Binarizes the still image; lends the still image as original only while the
    // original-image flag is set. Both are null when there is no still image.
    void grab(quorva::image::Image*& original, quorva::image::Image*& binarized) override;
    void release() override {}

    // A 640 x 480 image (grey or colour) becomes the still image; null brings back the black
    // image. Another size changes nothing and throws CameraException.
    void overrideImage(const quorva::image::Image* image) override;
    bool isImageSourceOverridden() const override { return true; }

    std::int16_t getWidth() const override { return Width; }
    std::int16_t getHeight() const override { return Height; }
    bool isColor() const override { return false; }

    // Writes into binarized, one byte per pixel of still, 255 where
    // (ThresholdLow <= g <= ThresholdHigh) != Invert and 0 elsewhere, g being byte i of still for
    // i below width * height (the first plane of a colour image). binarized takes still's width
    // and height, one channel, grey format. O(width * height).
    static void binarize(const quorva::image::Image& still, quorva::image::Image& binarized,
                         const CameraConfig& config);

private:
    std::unique_ptr<quorva::image::Image> m_stillImage;
    std::unique_ptr<quorva::image::Image> m_binarizedImage;
};

} // namespace quorva::camera::unreal
