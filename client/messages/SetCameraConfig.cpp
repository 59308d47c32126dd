/*
 * Reads the camera configuration through its reference when write runs, so the body holds the
 * values of that moment, not of construction.
 */
#include "client/messages/SetCameraConfig.h"

#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

SetCameraConfig::SetCameraConfig(const quorva::camera::CameraConfig& source)
    : Message("SetCameraConfig", Request), m_source(source)
{
}

void SetCameraConfig::write(quorva::io::serialization::BinaryWriter& writer)
{
    quorva::io::serialization::writeCameraConfig(writer, m_source);
}

} // namespace quorva::com::client::messages
