#pragma once

#include <cstdint>

namespace quorva::image {
class Image;
}

namespace quorva::analysis {

class Analyzer;
class Frame;

// Published by the analyzer for every analysed image, and once more after the recomputation that
// follows the polygon divider. The pointers are valid during the listener call only.
struct FrameEvent {
    Analyzer* source = nullptr;
    const image::Image* originalImage = nullptr;
    const image::Image* binarizedImage = nullptr;
    Frame* frame = nullptr;
    // Image-source override counter current at the grab (255: no override).
    const std::uint8_t* overrideCounter = nullptr;
};

} // namespace quorva::analysis
