/*
 * Paints filled rectangles into a one-byte-per-pixel buffer, row by row, and wraps it as an image
 * message body.
 */
#include "tests/configclient/recognition/PartsScene.h"

#include "tests/configclient/camera/SceneBody.h"

namespace dolvane::test {

std::string partsScene(const QVector<QRect>& parts)
{
    constexpr int width = 640;
    constexpr int height = 480;
    std::string pixels(static_cast<std::size_t>(width * height), static_cast<char>(30));
    for (const QRect& part : parts) {
        // QRect's bottom() and right() are inclusive, hence <=. Parts must lie inside the image,
        // as the index is not checked.
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x) {
                pixels[static_cast<std::size_t>(y * width + x)] = static_cast<char>(200);
            }
        }
    }
    return quorva::test::greyImageBody(width, height, pixels);
}

} // namespace dolvane::test
