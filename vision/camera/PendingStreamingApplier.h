#pragma once

namespace quorva::camera {

// Called by the capture thread right before it applies a pending image-source override or its
// reset, so that the test-tool server can switch its streaming selection in step with the image.
// The capture thread calls it without holding the camera mutex.
class PendingStreamingApplier {
public:
    virtual ~PendingStreamingApplier() = default;
    virtual void applyPendingStreaming() = 0;
};

} // namespace quorva::camera
