#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Shape.h"
#include "vision/image/Image.h"

namespace quorva::test {

// Draws filled shapes (the union of everything added) into a grey or binarized image by
// supersampling, and keeps the shapes as ground truth. Coordinates are continuous pixel
// coordinates (pixel (i, j) has its centre at (i + 0.5, j + 0.5)).
class Scene {
public:
    explicit Scene(std::int16_t width = 640, std::int16_t height = 480);

    Scene& add(const Shape& shape);
    // Samples per pixel along each axis (default 4).
    Scene& setSupersampling(int factor);
    // Adds seeded uniform noise in [-amplitude, amplitude] to the coverage of every pixel that
    // an edge crosses, before the grey value or the binarization threshold is taken.
    Scene& setEdgeNoise(double amplitude, std::uint32_t seed);

    // Grey image: coverage times 255.
    image::Image grey() const;
    // Binarized image: 255 where the coverage is at least one half, else 0.
    image::Image binarized() const;

    const std::vector<Shape>& shapes() const { return m_shapes; }
    std::int16_t width() const { return m_width; }
    std::int16_t height() const { return m_height; }

    // The system's image coordinates as doubles: a continuous pixel position in Q14 units, so
    // that the centre of pixel i maps to (i - width / 2) / (width / 2) * 16384.
    double toQ14X(double x) const;
    double toQ14Y(double y) const;
    Vec2 toQ14(Vec2 p) const { return Vec2{toQ14X(p.x), toQ14Y(p.y)}; }
    // A length in pixels in Q15 units (1.0 is half the image width).
    double lengthToQ15(double pixels) const;
    // Back from Q14 to continuous pixel coordinates.
    Vec2 fromQ14(double x, double y) const;

private:
    std::vector<double> coverage() const;

    std::int16_t m_width;
    std::int16_t m_height;
    int m_samples = 4;
    double m_noise = 0.0;
    std::uint32_t m_seed = 0;
    std::vector<Shape> m_shapes;
};

// Writes a one-channel image as a binary PGM (P5) file, for looking at a test's input.
void writePgm(const image::Image& image, const std::string& path);

} // namespace quorva::test
