/*
 * Checks the synthetic scenes that other vision tests use as ground truth. Shapes are rendered
 * through Scene and the pixels are compared with figures that follow from the geometry alone:
 * areas, the extent of a union, the distance of noisy pixels from an edge. The conversions between
 * pixels and Q14 and the PGM writer are checked against fixed values. If these tests fail,
 * failures in tests that draw their input with Scene say little about the code they test.
 */
#include "tests/support/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace quorva::test {
namespace {

// Counts each non-zero pixel once, whatever its value. The count is a double so that it can be
// compared directly with areas.
double setPixels(const image::Image& image)
{
    double n = 0;
    for (std::int32_t i = 0; i < image.pixelCount(); ++i) {
        n += image.data()[i] != 0 ? 1 : 0;
    }
    return n;
}

TEST(Scene, RenderedAreaMatchesTheGroundTruth)
{
    struct Case {
        const char* name;
        Shape shape;
    };
    const Case cases[] = {
        {"rotated rectangle", Shape::rectangle(120, 40).placed(0.7, {300, 200})},
        {"disc with a hole", Shape::disc(60).addHole(Shape::disc(25)).placed(0, {320.4, 240.2})},
        {"triangle", Shape({{100, 100}, {300, 150}, {150, 400}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.add(c.shape);
        // The binary image may be off by 1 % and the grey one by half of that, as grey edge pixels
        // carry partial coverage. For the 120 x 40 rectangle this allows 48 and 24 pixels out of
        // 4800.
        EXPECT_NEAR(setPixels(scene.binarized()), c.shape.area(), 0.01 * c.shape.area());
        const image::Image grey = scene.grey();
        double sum = 0;
        for (std::int32_t i = 0; i < grey.pixelCount(); ++i) {
            sum += grey.data()[i] / 255.0;
        }
        EXPECT_NEAR(sum, c.shape.area(), 0.005 * c.shape.area());
    }
}

TEST(Scene, JoinedShapesAreTheirUnion)
{
    Scene scene;
    scene.add(Shape::rectangle(100, 100).placed(0, {200, 200}));
    scene.add(Shape::rectangle(100, 100).placed(0, {250, 200})); // overlaps by half
    // The squares span x from 150 to 250 and from 200 to 300, so the union is 150 wide. Counting
    // the overlap twice would give 20000 instead of 15000.
    EXPECT_NEAR(setPixels(scene.binarized()), 150.0 * 100.0, 1.0);
}

TEST(Scene, EdgeNoiseIsSeededAndOnlyTouchesEdges)
{
    Scene a;
    a.add(Shape::disc(50).placed(0.0, {300.3, 200.7}));
    // The copies are taken before the noise is set, so the three scenes differ in nothing but
    // their seeds.
    Scene b = a;
    Scene c = a;
    a.setEdgeNoise(0.4, 5);
    b.setEdgeNoise(0.4, 5);
    c.setEdgeNoise(0.4, 6);
    const image::Image ia = a.binarized();
    const image::Image ib = b.binarized();
    const image::Image ic = c.binarized();
    const image::Image clean = Scene(a).setEdgeNoise(0.0, 0).binarized();
    int differ = 0;
    int noisy = 0;
    for (std::int32_t i = 0; i < ia.pixelCount(); ++i) {
        EXPECT_EQ(ia.data()[i], ib.data()[i]);
        differ += ia.data()[i] != ic.data()[i] ? 1 : 0;
        if (ia.data()[i] != clean.data()[i]) {
            ++noisy;
            const int x = i % 640;
            const int y = i / 640;
            // The disc's edge has radius 50, and the added 0.5 moves from the pixel's corner to
            // its centre. A changed pixel must lie within one pixel of that edge.
            EXPECT_NEAR(std::hypot(x + 0.5 - 300.3, y + 0.5 - 200.7), 50.0, 1.0);
        }
    }
    // Without these two checks the test would also pass if the noise did nothing at all.
    EXPECT_GT(differ, 0);
    EXPECT_GT(noisy, 0);
}

TEST(Scene, Q14ConversionsMatchTheExtractorsPixelMapping)
{
    const Scene scene;
    EXPECT_DOUBLE_EQ(scene.toQ14X(320.5), 0.0); // centre of pixel 320
    EXPECT_DOUBLE_EQ(scene.toQ14X(640.5), 16384.0);
    EXPECT_DOUBLE_EQ(scene.toQ14Y(240.5), 0.0);
    // Both axes are scaled by half the width: (0.5 - 240.5) * 16384 / 320 = -12288. The top edge
    // of a 640 x 480 image is therefore not at -16384.
    EXPECT_DOUBLE_EQ(scene.toQ14Y(0.5), -12288.0);
    const Vec2 back = scene.fromQ14(scene.toQ14X(12.25), scene.toQ14Y(400.75));
    EXPECT_DOUBLE_EQ(back.x, 12.25);
    EXPECT_DOUBLE_EQ(back.y, 400.75);
    EXPECT_DOUBLE_EQ(scene.lengthToQ15(320), 32768.0);
}

TEST(Scene, WritesABinaryPgm)
{
    Scene scene(8, 4);
    scene.add(Shape::rectangle(4, 2).placed(0, {4, 2}));
    const image::Image image = scene.binarized();
    const std::string path = testing::TempDir() + "scene_test.pgm";
    writePgm(image, path);
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    const std::string header = "P5\n8 4\n255\n";
    ASSERT_EQ(content.size(), header.size() + 32);
    EXPECT_EQ(content.substr(0, header.size()), header);
    // The rectangle covers columns 2 to 5 of rows 1 and 2, so offset 8 + 2 is its first pixel. The
    // size check above keeps this index inside the content.
    EXPECT_EQ(static_cast<unsigned char>(content[header.size() + 8 + 2]), 255);
    EXPECT_EQ(static_cast<unsigned char>(content[header.size()]), 0);
    std::remove(path.c_str());
}

} // namespace
} // namespace quorva::test
