#pragma once

// The scenes of the recognition benchmarks, shared with the test that pins their results, so
// that a speed-up is measured and checked on the same frames.

#include <string>
#include <vector>

#include "tests/support/Scene.h"
#include "tests/support/Shape.h"
#include "vision/image/Image.h"

namespace quorva::test {

// Pipeline frames: 32 templates, 25 objects per frame, 8 different frames.
constexpr int BenchTemplateCount = 32;
constexpr int BenchObjectsPerFrame = 25;
constexpr int BenchFrameCount = 8;

// Template shape i: an irregular polygon of 5 to 8 corners with zero, one or two holes.
Shape benchTemplateShape(int i);
// Pipeline frame image (0..7): 22 template shapes turned by various angles and 3 discs that
// match nothing (the divider searches those), on a 5 x 5 grid over 640 x 480 pixels.
Scene benchFrameScene(int image);
// Half (0 or 1) of the templates, unturned on a 4 x 4 grid, for learning.
Scene benchLearnScene(int half);

// A named binarized 640 x 480 frame of the analyzer benchmarks.
struct BenchImage {
    std::string name;
    image::Image binarized;
};

// The analyzer frames, identical in every run: empty, 25 parts with two holes each, the same
// with noisy edges and scattered specks, and a checkerboard of 8-pixel squares.
std::vector<BenchImage> analyzerBenchImages();

} // namespace quorva::test
