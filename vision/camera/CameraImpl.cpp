/*
 * Shared base of the cameras: swaps in configurations and routes log entries to the owner's queue
 * or straight to the logger.
 */
#include "vision/camera/CameraImpl.h"

#include "vision/logging/Logging.h"

namespace quorva::camera {

CameraImpl::CameraImpl() : m_logger(quorva::logging::Logging::singleton().getLogger("Camera")) {}

void CameraImpl::applyConfig(const CameraConfig& config)
{
    // Copied before the overwrite, because configChanged() takes both records by reference.
    const CameraConfig previous = m_config;
    m_config = config;
    configChanged(previous, m_config);
}

void CameraImpl::log(std::int32_t level, std::string text)
{
    auto entry = std::make_unique<quorva::logging::LogEntry>(std::move(text), level);
    if (m_logQueue != nullptr) {
        m_logQueue->push_back(std::move(entry));
    } else {
        m_logger.log(std::move(entry));
    }
}

void CameraImpl::configChanged(const CameraConfig& /*oldConfig*/, const CameraConfig& /*newConfig*/)
{
}

} // namespace quorva::camera
