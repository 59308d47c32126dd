#include "vision/camera/CameraImpl.h"

#include "vision/logging/Logging.h"

namespace quorva::camera {

CameraImpl::CameraImpl() : m_logger(quorva::logging::Logging::singleton().getLogger("Camera")) {}

void CameraImpl::applyConfig(const CameraConfig& config)
{
    const CameraConfig previous = m_config;
    m_config = config;
    configChanged(previous, m_config);
}

void CameraImpl::configChanged(const CameraConfig& /*oldConfig*/, const CameraConfig& /*newConfig*/)
{
}

} // namespace quorva::camera
