/*
 * Holds a streaming selection in two stages: select stores it as pending, and applyPending, or
 * select itself with applyNow, makes it current and passes bit 0 to the callback. The mutex is
 * held during the callback, which therefore must not call back in here.
 */
#include "server/StreamingSelection.h"

#include <exception>

namespace quorva::com::server {

StreamingSelection::StreamingSelection(std::function<void(bool)> setOriginalImageEnabled)
    : m_setOriginalImageEnabled(std::move(setOriginalImageEnabled))
{
}

void StreamingSelection::select(std::int32_t flags, bool applyNow)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Only the four defined bits are kept, so 19 becomes 3.
    m_pending = flags & 15;
    m_pendingSet = true;
    if (applyNow) {
        applyLocked();
    }
}

void StreamingSelection::applyPending()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    applyLocked();
}

void StreamingSelection::applyLocked()
{
    if (!m_pendingSet) {
        return;
    }
    // Cleared before the callback, so one that throws is not repeated by the next applyPending.
    m_pendingSet = false;
    m_current = m_pending;
    if (m_setOriginalImageEnabled) {
        try {
            m_setOriginalImageEnabled((m_current & 1) != 0);
        } catch (const std::exception&) {
            // A closed camera delivers nothing; the flag is set again with the next selection.
        }
    }
}

std::int32_t StreamingSelection::current() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_current;
}

} // namespace quorva::com::server
