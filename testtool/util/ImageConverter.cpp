/*
 * Converts pictures between QImage and the image class of the vision library, and from interleaved
 * RGB to planar HSV. Both conversions get their target from createImage() without source pixels
 * and then write its buffer themselves. createImage() passes each new image through validate(), so
 * channel count, format and colour space agree before a caller receives it.
 */
#include "testtool/util/ImageConverter.h"

#include <QColor>
#include <cmath>
#include <cstring>
#include <string>

#include "vision/image/ImageException.h"

namespace tirsel::util {

using quorva::image::Image;
using quorva::image::ImageException;

std::shared_ptr<Image> ImageConverter::createImage(std::int16_t width, std::int16_t height,
                                                   const std::uint8_t* pixels, bool colour,
                                                   std::int32_t format, std::int32_t colourSpace)
{
    const std::uint8_t channels = colour ? 3 : 1;
    auto image = std::make_shared<Image>(width, height, channels, format, colourSpace);
    const std::int32_t bytes = image->sizeInBytes();
    // Given pixels must hold at least sizeInBytes() bytes. With null the copy is skipped and the
    // caller has to fill the buffer.
    if (bytes > 0 && pixels != nullptr) {
        std::memcpy(image->data(), pixels, static_cast<std::size_t>(bytes));
    }
    validate(*image);
    return image;
}

void ImageConverter::validate(Image& image)
{
    // One channel leaves no choice of layout, so whatever format and colour space were passed are
    // overwritten, not refused.
    if (image.channels() == 1) {
        image.setFormat(Image::FormatGrey, Image::ColourSpaceGrey);
        return;
    }
    if (image.format() == Image::FormatGrey) {
        throw ImageException("Color images must have format 'Interleaved' or 'Planar'.");
    }
    if (image.colourSpace() == Image::ColourSpaceGrey) {
        throw ImageException("Color images must have color space 'RGB' or 'HSV'.");
    }
}

std::shared_ptr<Image> ImageConverter::fromQImage(const QImage& picture)
{
    // Must come before the casts to 16 bits below: a width of 40000 would turn into -25536.
    if (picture.width() > MaxSide || picture.height() > MaxSide) {
        throw ImageException("The image is " + std::to_string(picture.width()) + " x " +
                             std::to_string(picture.height()) +
                             " pixels; at most 32767 pixels a side are supported.");
    }
    // From here on a pixel is three bytes in the order red, green, blue, which the row copies rely
    // on.
    const QImage rgb = picture.format() == QImage::Format_RGB888
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB888);
    const auto width = static_cast<std::int16_t>(rgb.width());
    const auto height = static_cast<std::int16_t>(rgb.height());
    // Decided by the pixels, not by the source format: a colour picture whose pixels all have
    // equal red, green and blue becomes one-channel.
    const bool grey = rgb.isGrayscale();
    std::shared_ptr<Image> image =
        grey ? createImage(width, height, nullptr, false, Image::FormatGrey, Image::ColourSpaceGrey)
             : createImage(width, height, nullptr, true, Image::FormatInterleaved,
                           Image::ColourSpaceRgb);
    std::uint8_t* out = image->data();
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one by one because QImage may pad them: 5 pixels take 15 bytes, but a
        // row aligned to 4 bytes takes 16.
        const uchar* row = rgb.constScanLine(y);
        if (grey) {
            for (int x = 0; x < width; ++x) {
                *out++ = row[3 * x];
            }
        } else {
            const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
            std::memcpy(out, row, rowBytes);
            out += rowBytes;
        }
    }
    return image;
}

std::shared_ptr<Image> ImageConverter::toPlanarHsv(const Image& image)
{
    if (image.channels() != 3 || image.format() != Image::FormatInterleaved) {
        throw ImageException("Only interleaved three-channel images can be converted to HSV.");
    }
    std::shared_ptr<Image> hsv = createImage(image.width(), image.height(), nullptr, true,
                                             Image::FormatPlanar, Image::ColourSpaceHsv);
    // The three planes lie one after another in a single buffer, each with one byte per pixel:
    // hue, then saturation, then value.
    const std::size_t plane = static_cast<std::size_t>(image.pixelCount());
    const std::uint8_t* rgb = image.data();
    std::uint8_t* h = hsv->data();
    std::uint8_t* s = h + plane;
    std::uint8_t* v = s + plane;
    for (std::size_t i = 0; i < plane; ++i) {
        const QColor colour(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255);
        // 192 hue steps per turn; a grey pixel (hue -1) lands just below red.
        const double x = colour.hue() * 0.5333333333333333;
        // Rounds to the nearest step. floor() matters for grey: -0.533 + 0.5 is -0.033, which
        // becomes -1, while a bare cast would give 0, the step of red.
        const int n = static_cast<int>(std::floor(x + 0.5));
        // Shifts by 32 and wraps into 0..191: red 0 gives 32, grey -1 gives 31, and hue 300 is
        // step 160, so 192 wraps to 0.
        h[i] = static_cast<std::uint8_t>(((n + 32) % 192 + 192) % 192);
        s[i] = static_cast<std::uint8_t>(colour.saturation());
        v[i] = static_cast<std::uint8_t>(colour.value());
    }
    return hsv;
}

} // namespace tirsel::util
