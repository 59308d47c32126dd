#pragma once

#include <cstdint>

namespace quorva::analysis {
class Frame;
}
namespace quorva::image {
class Image;
}

namespace quorva::database {

class Database;
struct Matchings;

// Published by the database to the polygon divider after it matched a frame. The divider may
// cut objects of the frame, so the frame is not const. The pointers are valid during the
// listener call only.
struct BreakupEvent {
    Database* source = nullptr;
    const image::Image* originalImage = nullptr;
    const image::Image* binarizedImage = nullptr;
    analysis::Frame* frame = nullptr;
    const database::Matchings* matchings = nullptr;
    // Image-source override counter current at the grab (255: no override).
    const std::uint8_t* overrideCounter = nullptr;
};

} // namespace quorva::database
