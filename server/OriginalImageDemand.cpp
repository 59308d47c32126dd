/*
 * Keeps one bit per channel under the mutex and, with each change, tells the camera whether any
 * bit is left.
 */
#include "server/OriginalImageDemand.h"

#include <utility>

namespace quorva::com::server {

OriginalImageDemand::OriginalImageDemand(std::function<void(bool)> setOriginalImageEnabled)
    : m_setOriginalImageEnabled(std::move(setOriginalImageEnabled))
{
}

void OriginalImageDemand::set(Channel channel, bool wanted)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto bit = static_cast<std::uint8_t>(channel);
    // With both bits set (3), withdrawing TestTool (2) leaves 1, so the image stays on.
    m_channels = static_cast<std::uint8_t>(wanted ? (m_channels | bit) : (m_channels & ~bit));
    if (m_setOriginalImageEnabled) {
        m_setOriginalImageEnabled(m_channels != 0);
    }
}

bool OriginalImageDemand::wanted() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_channels != 0;
}

} // namespace quorva::com::server
