#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace quorva::com::server {

// The parts a connected client wants streamed (bit 0 original image, bit 1 binarized image,
// bit 2 frame, bit 3 matchings). A new selection waits until it is applied, so that it never
// takes effect in the middle of a Stream; applying hands bit 0 on (to the channel's share of
// the original-image demand). Its mutex is a leaf apart from what that call takes.
class StreamingSelection {
public:
    explicit StreamingSelection(std::function<void(bool)> setOriginalImageEnabled);

    // Stores the flags as pending; applies them at once when applyNow (no client connected).
    void select(std::int32_t flags, bool applyNow);

    // Makes a pending selection current; nothing when none is pending.
    void applyPending();

    // The selection in effect.
    std::int32_t current() const;

private:
    void applyLocked();

    mutable std::mutex m_mutex;
    std::function<void(bool)> m_setOriginalImageEnabled;
    std::int32_t m_current = 0;
    std::int32_t m_pending = 0;
    bool m_pendingSet = false;
};

} // namespace quorva::com::server
