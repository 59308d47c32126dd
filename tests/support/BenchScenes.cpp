/*
 * Builds the benchmark scenes and frames from fixed formulas and fixed random seeds, so repeated
 * calls give the same input. Template shapes are made from their index alone; the learning scenes
 * show them unturned and the pipeline scenes show them turned, both placed by the same grid
 * helper. The analyzer frames are drawn separately and returned already binarized.
 */
#include "tests/support/BenchScenes.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "tests/support/Geometry.h"

namespace quorva::test {

namespace {

// Cell centre of slot k in a grid of columns x rows over the image.
Vec2 cell(int k, int columns, int rows)
{
    // The integer division picks the row: slot 7 of a 5 x 5 grid is column 2, row 1, centred at
    // (320, 144).
    return Vec2{(k % columns + 0.5) * 640.0 / columns, (k / columns + 0.5) * 480.0 / rows};
}

Scene partsWithHoles()
{
    Scene scene;
    for (int i = 0; i < 25; ++i) {
        // The farthest corner is about 47.2 pixels from the origin, less than half the 96-pixel
        // row spacing, so turned parts do not touch.
        Shape part = Shape({{-40, -25}, {35, -30}, {42, 10}, {10, 28}, {-38, 22}});
        part.addHole(Shape::disc(9).placed(0, {-18, 0}));
        part.addHole(Shape::rectangle(14, 10).placed(0.4, {15, -5}));
        const double angle = 0.26 * i;
        scene.add(part.placed(angle, {64.0 + (i % 5) * 128, 48.0 + (i / 5) * 96}));
    }
    return scene;
}

} // namespace

Shape benchTemplateShape(int i)
{
    // Seeding by index makes a shape independent of which others were built before it.
    std::mt19937 random(static_cast<std::uint32_t>(1000 + i));
    std::uniform_real_distribution<double> radius(24.0, 36.0);
    const int corners = 5 + i % 4;
    Ring ring;
    for (int k = 0; k < corners; ++k) {
        const double a = 2.0 * std::numbers::pi * k / corners;
        const double r = radius(random);
        ring.push_back(Vec2{r * std::cos(a), r * std::sin(a)});
    }
    Shape shape(ring);
    if (i % 3 != 2) {
        shape.addHole(Shape::rectangle(8, 6).placed(0.0, {-6, 2}));
    }
    if (i % 3 == 1) {
        shape.addHole(Shape::rectangle(6, 6).placed(0.0, {9, -5}));
    }
    return shape;
}

Scene benchFrameScene(int image)
{
    Scene scene;
    for (int k = 0; k < BenchObjectsPerFrame; ++k) {
        const Vec2 at = cell(k, 5, 5);
        if (k % 8 == 3) {
            scene.add(Shape::disc(22).placed(0.0, at));
        } else {
            const double turn = 0.37 * (k + 3 * image);
            // 7 and 32 share no factor, so no template appears twice in a frame. Slot 1 of image 2
            // gets template 9, turned by 0.37 * 7 = 2.59 radians.
            scene.add(benchTemplateShape((k * 7 + image) % BenchTemplateCount).placed(turn, at));
        }
    }
    return scene;
}

Scene benchLearnScene(int half)
{
    Scene scene;
    for (int k = 0; k < BenchTemplateCount / 2; ++k) {
        scene.add(benchTemplateShape(half * BenchTemplateCount / 2 + k).placed(0.0, cell(k, 4, 4)));
    }
    return scene;
}

std::vector<BenchImage> analyzerBenchImages()
{
    std::vector<BenchImage> images;
    images.push_back({"empty", Scene().binarized()});
    images.push_back({"objects", partsWithHoles().binarized()});

    Scene noisyScene = partsWithHoles();
    noisyScene.setEdgeNoise(0.45, 7);
    image::Image noisy = noisyScene.binarized();
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pixel(0, noisy.pixelCount() - 1);
    for (int i = 0; i < 3000; ++i) {
        // A pixel drawn twice flips back, so 3000 is the upper limit of changed pixels.
        std::uint8_t& p = noisy.data()[pixel(random)];
        p = static_cast<std::uint8_t>(255 - p);
    }
    images.push_back({"noisy", std::move(noisy)});

    image::Image board(640, 480, 1, image::Image::FormatGrey, image::Image::ColourSpaceGrey,
                       image::Image::Init::Cleared);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            board.data()[y * 640 + x] = ((x / 8 + y / 8) % 2 == 0) ? 255 : 0;
        }
    }
    images.push_back({"checkerboard", std::move(board)});
    return images;
}

} // namespace quorva::test
