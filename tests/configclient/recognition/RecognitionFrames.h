#pragma once

// Frames for painting the recognition view without a camera server: the pipeline's result on
// the recognition benchmark's scene (25 parts with holes, most of them matched), and the
// largest frames the client's readers accept, in two layouts.

#include <memory>

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"

namespace dolvane::test {

struct RecognitionFrame {
    quorva::image::Image grey;
    quorva::image::Image binarized;
    std::unique_ptr<quorva::analysis::Frame> frame;
    quorva::database::Matchings matchings;
};

// The analyzer and the template database (32 templates learned from the benchmark's learning
// scenes) on benchmark frame 0 of 640 x 480 pixels: 25 objects and their matchings.
RecognitionFrame benchRecognitionFrame();

// How the points of the largest frame lie.
enum class LargestFrameLayout {
    // Every contour a circle of a few pixels: far more points than pixels they cover.
    Compact,
    // Every contour a circle over most of the image: points about a pixel apart.
    Spread,
};

// 25 objects, each with an outline of 1024 points and 100 inner contours of 1024 points, on a
// 5 x 5 grid of a 640 x 480 image; 25 matchings. Outlines own their points.
std::unique_ptr<quorva::analysis::Frame> largestFrame(LargestFrameLayout layout);
quorva::database::Matchings largestFrameMatchings();

} // namespace dolvane::test
