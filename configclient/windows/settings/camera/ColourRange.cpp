/*
 * Measures the byte bounds of each plane of an image area, treating hue as a circle. Unsuitable
 * shapes and short buffers are refused first, then one pass per plane finds its bounds. A hue
 * plane that spreads too far is copied, turned, measured again and the result turned back, so the
 * caller's image is not changed.
 */
#include "configclient/windows/settings/camera/ColourRange.h"

#include "platform/ipp/Ipp.h"

namespace dolvane {

using quorva::image::Image;

namespace {
constexpr int HueSteps = 192;
constexpr int HalfTurn = HueSteps / 2;

int positiveModulo(int value, int modulus)
{
    return ((value % modulus) + modulus) % modulus;
}
} // namespace

std::optional<ColourRange> computeColourRange(const Image& image)
{
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0 || !image.hasData()) {
        return std::nullopt;
    }
    const int channels = image.channels();
    if (channels != 1 && !(channels == 3 && image.format() == Image::FormatPlanar)) {
        return std::nullopt;
    }
    // Widened to 64 bits before multiplying, so that large sizes cannot overflow int.
    const std::int64_t plane = static_cast<std::int64_t>(width) * height;
    if (image.sizeInBytes() < plane * channels) {
        return std::nullopt;
    }
    const ipp::Size size{width, height};
    const std::uint8_t* data = image.data();
    ColourRange range;
    for (int c = 0; c < channels; ++c) {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        if (ipp::minMax8u(data + plane * c, width, size, low, high) != ipp::Status::NoError) {
            return std::nullopt;
        }
        range.minimums.push_back(low);
        range.maximums.push_back(high);
    }
    // A spread of exactly 96 is kept as measured.
    if (channels == 3 && range.maximums[0] - range.minimums[0] > HalfTurn) {
        // Turn the hue circle by half a turn, so hues on both sides of step 0 lie together.
        ipp::Plane8u scratch(width, height);
        if (ipp::copy8u(data, width, scratch.data(), scratch.step(), size) !=
            ipp::Status::NoError) {
            return std::nullopt;
        }
        std::uint8_t* hues = scratch.data();
        for (std::int64_t i = 0; i < plane; ++i) {
            hues[i] = static_cast<std::uint8_t>((hues[i] + HalfTurn) % HueSteps);
        }
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        ipp::minMax8u(scratch.data(), scratch.step(), size, low, high);
        // A second half turn completes the circle and undoes the first. Hues 5 and 180 were turned
        // to 101 and 84, so the minimum becomes 180 and the maximum 5.
        range.minimums[0] = positiveModulo(low + HalfTurn, HueSteps);
        range.maximums[0] = positiveModulo(high + HalfTurn, HueSteps);
    }
    return range;
}

} // namespace dolvane
