/*
 * Cuts a rectangle out of an image into a separate, tightly packed image. The rectangle is first
 * reduced to the part inside the source, then the target is sized to it, and one row copier serves
 * both memory layouts with different strides.
 */
#include "configclient/tasks/camera/ImageRegion.h"

#include <algorithm>
#include <cstring>

namespace dolvane::tasks::camera {

using quorva::image::Image;

void copyImageRegion(const Image& source, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height, Image& target)
{
    const std::int64_t sw = source.width();
    const std::int64_t sh = source.height();
    const std::int64_t x0 = std::clamp<std::int64_t>(x, 0, sw);
    const std::int64_t y0 = std::clamp<std::int64_t>(y, 0, sh);
    // Widened to 64 bits before adding, since x + width may not fit into 32. With x = -10, width =
    // 30 and a source 640 wide, x0 is 0 and x1 is 20, so 20 columns are copied.
    const std::int64_t x1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(x) + width, 0, sw);
    const std::int64_t y1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(y) + height, 0, sh);
    if (!source.hasData() || x1 <= x0 || y1 <= y0) {
        target = Image();
        return;
    }
    const auto w = static_cast<std::int16_t>(x1 - x0);
    const auto h = static_cast<std::int16_t>(y1 - y0);
    if (!target.ownsData()) {
        target = Image(); // never write into memory the target only borrows
    }
    target.resize(w, h, source.channels(), source.format(), source.colourSpace());

    // Both pointers are taken after resize(), which may give the target a new buffer.
    const std::uint8_t* src = source.data();
    std::uint8_t* dst = target.data();
    // For an interleaved source 640 pixels wide with 3 channels, x0 = 10 and y0 = 2 start at byte
    // 2 * 1920 + 10 * 3 = 3870.
    const auto copyRows = [&](std::size_t srcOffset, std::size_t dstOffset, std::size_t srcRow,
                              std::size_t dstRow, std::size_t bytesPerPixel) {
        for (std::int64_t row = 0; row < h; ++row) {
            std::memcpy(dst + dstOffset + static_cast<std::size_t>(row) * dstRow,
                        src + srcOffset + static_cast<std::size_t>(y0 + row) * srcRow +
                            static_cast<std::size_t>(x0) * bytesPerPixel,
                        static_cast<std::size_t>(w) * bytesPerPixel);
        }
    };
    // Planes lie one after another, so plane p starts p full planes into its buffer; the plane
    // sizes of source and target differ once the region is smaller than the image.
    const auto sourcePlane = static_cast<std::size_t>(sw * sh);
    const auto targetPlane = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (source.format() == Image::FormatPlanar) {
        for (std::size_t p = 0; p < source.channels(); ++p) {
            copyRows(p * sourcePlane, p * targetPlane, static_cast<std::size_t>(sw),
                     static_cast<std::size_t>(w), 1);
        }
    } else {
        const std::size_t channels = source.channels();
        copyRows(0, 0, static_cast<std::size_t>(sw) * channels,
                 static_cast<std::size_t>(w) * channels, channels);
    }
}

} // namespace dolvane::tasks::camera
