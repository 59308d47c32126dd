/*
 * Draws synthetic scenes, binarizes them and, for two of the frames, writes pixels directly. Both
 * object frames start from the same part layout, so the noisy one differs only in its edge noise
 * and inverted pixels. Fixed seeds stand in for real randomness.
 */
#include "bench/analysis/BenchImages.h"

#include <cstdint>
#include <random>

#include "tests/support/Scene.h"

namespace quorva::bench {

namespace {

test::Scene objectsWithHoles()
{
    test::Scene scene;
    for (int i = 0; i < 25; ++i) {
        test::Shape part = test::Shape({{-40, -25}, {35, -30}, {42, 10}, {10, 28}, {-38, 22}});
        part.addHole(test::Shape::disc(9).placed(0, {-18, 0}));
        part.addHole(test::Shape::rectangle(14, 10).placed(0.4, {15, -5}));
        // Each part turns 0.26 rad further than the last, up to 6.24, just short of a full turn.
        // Part 7 lands at (320, 144), turned by 1.82.
        const double angle = 0.26 * i;
        scene.add(part.placed(angle, {64.0 + (i % 5) * 128, 48.0 + (i / 5) * 96}));
    }
    return scene;
}

} // namespace

std::vector<BenchImage> makeBenchImages()
{
    std::vector<BenchImage> images;
    images.push_back({"empty", test::Scene().binarized()});
    images.push_back({"objects", objectsWithHoles().binarized()});

    test::Scene noisyScene = objectsWithHoles();
    noisyScene.setEdgeNoise(0.45, 7);
    image::Image noisy = noisyScene.binarized();
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pixel(0, noisy.pixelCount() - 1);
    for (int i = 0; i < 3000; ++i) {
        std::uint8_t& p = noisy.data()[pixel(random)];
        // Swaps 0 and 255; a pixel drawn twice gets its old value back, so at most 3000 pixels
        // differ.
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

} // namespace quorva::bench
