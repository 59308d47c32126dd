#pragma once

#include <cstdint>

namespace quorva::analysis {
class Frame;
}
namespace quorva::database {
struct Matchings;
}
namespace quorva::image {
class Image;
}

namespace quorva::breakup {

class PolygonDivider;

// Published by the polygon divider once per image when the pipeline has finished with it. The
// pointers are valid during the listener call only.
struct FrameProcessedEvent {
    PolygonDivider* source = nullptr;
    const image::Image* originalImage = nullptr;
    const image::Image* binarizedImage = nullptr;
    const analysis::Frame* frame = nullptr;
    const database::Matchings* matchings = nullptr;
    // Image-source override counter current at the grab (255: no override).
    const std::uint8_t* overrideCounter = nullptr;
};

} // namespace quorva::breakup
