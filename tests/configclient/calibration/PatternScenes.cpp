/*
 * Paints synthetic grey images for the calibration tests and returns them as message bodies. Both
 * scene functions start from a buffer filled with the background value, stamp shapes into it
 * through one disc helper and pass the buffer to greyImageBody. Later shapes overwrite earlier
 * ones, so drawing order matters.
 */
#include "tests/configclient/calibration/PatternScenes.h"

#include <cmath>
#include <vector>

#include "tests/configclient/camera/SceneBody.h"

namespace dolvane::test {

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr char Background = 30;
// 200 does not fit a signed char, so the cast keeps the byte pattern.
constexpr char Bright = static_cast<char>(200);

void disc(std::string& pixels, const QPointF& centre, double radius, char value)
{
    // The casts truncate, so the box is one pixel wider on each side; the distance test decides,
    // and pixels outside the image are skipped.
    for (int y = static_cast<int>(centre.y() - radius) - 1;
         y <= static_cast<int>(centre.y() + radius) + 1; ++y) {
        for (int x = static_cast<int>(centre.x() - radius) - 1;
             x <= static_cast<int>(centre.x() + radius) + 1; ++x) {
            const double dx = x - centre.x();
            const double dy = y - centre.y();
            if (x >= 0 && x < Width && y >= 0 && y < Height &&
                dx * dx + dy * dy <= radius * radius) {
                pixels[static_cast<std::size_t>(y * Width + x)] = value;
            }
        }
    }
}

} // namespace

QPointF toImageUnits(const QPointF& pixel)
{
    // Both axes divide by half the width, which keeps the scale uniform: (640, 480) becomes (1,
    // 0.75).
    return QPointF((pixel.x() - Width / 2) / (Width / 2), (pixel.y() - Height / 2) / (Width / 2));
}

std::string coordinatePatternScene(const QPointF& origin, double length, CoordinatePattern* marks)
{
    std::string pixels(static_cast<std::size_t>(Width * Height), Background);
    const QPointF x = origin + QPointF(length, 0);
    const QPointF up(0, -length);
    // Image y grows downwards, so up is negative.
    const QPointF y = origin + 0.75 * up;
    const double margin = length * 0.25;
    // With origin (200, 300) and length 100 the plate covers columns 175 to 325 and rows 200 to
    // 325. These writes are not clipped, so the plate must lie inside the image.
    for (int py = static_cast<int>(y.y() - margin); py <= static_cast<int>(origin.y() + margin);
         ++py) {
        for (int px = static_cast<int>(origin.x() - margin); px <= static_cast<int>(x.x() + margin);
             ++px) {
            pixels[static_cast<std::size_t>(py * Width + px)] = Bright;
        }
    }
    const double small = length * 0.04;
    // The holes come after the plate, which would otherwise cover them.
    disc(pixels, origin, length * 0.07, Background);
    for (const QPointF& mark : {x, origin + 0.5 * (x - origin), origin + 0.25 * up, y}) {
        disc(pixels, mark, small, Background);
    }
    // Holes away from every place the search looks at.
    for (const QPointF& filler :
         {origin + QPointF(0.62 * length, -0.62 * length), origin + QPointF(length, -0.62 * length),
          origin + QPointF(0.38 * length, -0.36 * length),
          origin + QPointF(0.82 * length, -0.3 * length),
          origin + QPointF(1.0 * length, -0.25 * length),
          origin + QPointF(0.6 * length, -0.15 * length)}) {
        disc(pixels, filler, small, Background);
    }
    if (marks != nullptr) {
        *marks = CoordinatePattern{origin, x, y};
    }
    return quorva::test::greyImageBody(Width, Height, pixels);
}

std::string lensPatternScene(int marksPerArm, int spacing)
{
    std::string pixels(static_cast<std::size_t>(Width * Height), Background);
    const QPointF centre(320, 240);
    const double radius = spacing * 0.2;
    disc(pixels, centre, radius, Bright);
    for (const QPointF& direction :
         {QPointF(1, -1), QPointF(-1, -1), QPointF(-1, 1), QPointF(1, 1)}) {
        for (int j = 1; j <= marksPerArm; ++j) {
            // With spacing 40, the second disc up and to the right is centred at (400, 160) with
            // radius 8.
            disc(pixels, centre + direction * (j * spacing), radius, Bright);
        }
    }
    return quorva::test::greyImageBody(Width, Height, pixels);
}

} // namespace dolvane::test
