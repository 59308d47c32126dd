#include "tests/configclient/recognition/PartsScene.h"

#include "tests/server/WireClient.h"

namespace dolvane::test {

std::string partsScene(const QVector<QRect>& parts)
{
    constexpr int width = 640;
    constexpr int height = 480;
    std::string body;
    body.push_back(1); // channels
    body.push_back(0); // format grey
    body.push_back(0); // colour space grey
    body += quorva::test::le16(width);
    body += quorva::test::le16(height);
    body += quorva::test::le32(width * height);
    std::string pixels(static_cast<std::size_t>(width * height), static_cast<char>(30));
    for (const QRect& part : parts) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x) {
                pixels[static_cast<std::size_t>(y * width + x)] = static_cast<char>(200);
            }
        }
    }
    return body + pixels;
}

} // namespace dolvane::test
