#pragma once

#include <cstdint>

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"

namespace quorva::com::client {

// A consistent copy of what a client shows of the camera: both images, the frame, the
// matchings, the parts present (bit 0 original image, bit 1 binarized image, bit 2 frame, bit 3
// matchings) and whether a recorded frame stands in for the live data. Every member owns its
// memory (deep copies), so a view may keep and paint it without any lock of the client.
struct FrameData {
    quorva::image::Image originalImage;
    quorva::image::Image binarizedImage;
    quorva::analysis::Frame frame;
    quorva::database::Matchings matchings;
    std::int32_t streamingMask = 0;
    bool showingRecordedFrame = false;
};

} // namespace quorva::com::client
