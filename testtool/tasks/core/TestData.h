#pragma once

#include <memory>

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"

namespace tirsel::tasks::core {

// Which outcome of a test record: every value other than Reference selects the result.
enum TestDataKind { Result = 0, Reference = 1 };

// One analysis outcome of a test record: the image the server delivered with it, its frame and
// its matchings. Each part may be missing; the outcome is complete when all three are there.
struct TestData {
    std::shared_ptr<quorva::image::Image> image;
    std::shared_ptr<quorva::analysis::Frame> frame;
    std::shared_ptr<quorva::database::Matchings> matchings;

    bool isComplete() const { return image && frame && matchings; }
    void clear()
    {
        image.reset();
        frame.reset();
        matchings.reset();
    }
};

} // namespace tirsel::tasks::core
