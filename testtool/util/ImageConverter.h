#pragma once

#include <QImage>
#include <QObject>
#include <cstdint>
#include <memory>

#include "vision/image/Image.h"

namespace tirsel::util {

// Conversions that prepare pictures for the camera server and the project file. A QObject only
// for its translation context; every conversion is static.
class ImageConverter : public QObject {
    Q_OBJECT
public:
    // Largest width or height of an image (its size fields are signed 16 bits).
    static constexpr int MaxSide = 32767;

    // A grey QImage (QImage::isGrayscale after conversion to RGB888) becomes a one-channel image
    // of the red bytes, any other a three-channel interleaved RGB image; rows are copied without
    // their filler bytes. A null QImage gives a 0 x 0 image. Throws quorva::image::ImageException
    // for an image wider or higher than MaxSide or beyond the image byte limit. O(pixels).
    static std::shared_ptr<quorva::image::Image> fromQImage(const QImage& picture);

    // Planar HSV of an interleaved RGB image: hue in 192 steps per turn, turned so that red is
    // 32 and a grey pixel 31, saturation and value 0..255 as QColor gives them. Throws
    // quorva::image::ImageException for any other layout. O(pixels), one QColor per pixel.
    static std::shared_ptr<quorva::image::Image> toPlanarHsv(const quorva::image::Image& image);

    // An owned image of width x height with a copy of the pixels: three channels when colour is
    // set, else one; then validate(). Throws quorva::image::ImageException.
    static std::shared_ptr<quorva::image::Image>
    createImage(std::int16_t width, std::int16_t height, const std::uint8_t* pixels, bool colour,
                std::int32_t format, std::int32_t colourSpace);
    // A one-channel image gets grey format and colour space; a three-channel image with grey
    // format or grey colour space is refused with quorva::image::ImageException.
    static void validate(quorva::image::Image& image);
};

} // namespace tirsel::util
