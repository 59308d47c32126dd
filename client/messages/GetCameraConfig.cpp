#include "client/messages/GetCameraConfig.h"

#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

GetCameraConfig::GetCameraConfig(quorva::camera::CameraConfig& target)
    : Message("GetCameraConfig", RequestWithResponse), m_target(target)
{
}

void GetCameraConfig::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    m_target = quorva::io::serialization::readCameraConfig(reader);
}

} // namespace quorva::com::client::messages
