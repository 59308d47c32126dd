#pragma once

#include <cstdint>
#include <functional>

#include "client/Client.h"

namespace dolvane::tasks {

// Where a view's streaming selection goes while the frame recorder records: the sink keeps the
// mask (the recorder asks for it when recording stops) and returns true; it returns false when
// the recorder does not record, and the view sends the mask itself.
using RecordingMaskSink = std::function<bool(std::int32_t mask)>;

// Asks a connected server for the stream parts in mask, unless the sink keeps the mask while
// the recorder records. Nothing while not connected.
inline void requestStreaming(quorva::com::client::Client& client, const RecordingMaskSink& sink,
                             std::int32_t mask)
{
    if (client.state() != quorva::com::client::Client::Connected) {
        return;
    }
    if (sink && sink(mask)) {
        return;
    }
    client.setStreamingConfig(mask);
}

} // namespace dolvane::tasks
