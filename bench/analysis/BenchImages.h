#pragma once

#include <string>
#include <vector>

#include "vision/image/Image.h"

namespace quorva::bench {

// A named binarized 640 x 480 frame for the analysis benchmarks.
struct BenchImage {
    std::string name;
    image::Image binarized;
};

// The benchmark frames, identical in every run: empty, 25 objects with holes, the same with
// noisy edges and scattered specks, and a checkerboard of 8-pixel squares.
std::vector<BenchImage> makeBenchImages();

} // namespace quorva::bench
