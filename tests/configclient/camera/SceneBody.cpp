/*
 * Builds the byte string of a synthetic grey picture, a short header with the sizes and then the
 * raw pixels; the scene variant first paints one rectangle onto a flat background.
 */
#include "tests/configclient/camera/SceneBody.h"

#include "tests/server/WireClient.h"

namespace quorva::test {

std::string greyImageBody(int width, int height, const std::string& pixels)
{
    std::string body;
    body.push_back(1); // channels
    body.push_back(0); // format grey
    body.push_back(0); // colour space grey
    body += le16(static_cast<std::int16_t>(width));
    body += le16(static_cast<std::int16_t>(height));
    // One byte a pixel, so 640 x 480 gives 307200; `pixels` must hold that many bytes.
    body += le32(width * height);
    return body + pixels;
}

std::string sceneBody(int x0, int y0, int x1, int y1, std::uint8_t part, std::uint8_t background)
{
    constexpr int width = 640;
    constexpr int height = 480;
    std::string pixels(static_cast<std::size_t>(width * height), static_cast<char>(background));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            pixels[static_cast<std::size_t>(y * width + x)] = static_cast<char>(part);
        }
    }
    return greyImageBody(width, height, pixels);
}

} // namespace quorva::test
