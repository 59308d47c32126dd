#pragma once

#include <cstdint>
#include <functional>

namespace dolvane::tasks {

// Where a view's streaming selection goes while the frame recorder records: the sink keeps the
// mask (the recorder asks for it when recording stops) and returns true; it returns false when
// the recorder does not record, and the view sends the mask itself.
using RecordingMaskSink = std::function<bool(std::int32_t mask)>;

} // namespace dolvane::tasks
