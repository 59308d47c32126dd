#pragma once

#include <cstdint>

namespace quorva::analysis {
class Frame;
}
namespace quorva::image {
class Image;
}

namespace quorva::breakup {

class PolygonDivider;

// Sent by the polygon divider back to the analyzer after its cut search (also when it made no
// cut), so that the analyzer recomputes the cut objects and publishes the frame again. The
// pointers are valid during the listener call only.
struct ReAnalyzeEvent {
    PolygonDivider* source = nullptr;
    const image::Image* originalImage = nullptr;
    const image::Image* binarizedImage = nullptr;
    analysis::Frame* frame = nullptr;
    // Image-source override counter current at the grab (255: no override).
    const std::uint8_t* overrideCounter = nullptr;
};

} // namespace quorva::breakup
