/*
 * Requests the camera configuration; the answer passes through a local record before it reaches
 * the target.
 */
#include "client/messages/GetCameraConfig.h"

#include "client/messages/Commit.h"
#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

GetCameraConfig::GetCameraConfig(quorva::camera::CameraConfig& target, Client* client)
    : Message("GetCameraConfig", RequestWithResponse), m_target(target), m_client(client)
{
}

void GetCameraConfig::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    const quorva::camera::CameraConfig received =
        quorva::io::serialization::readCameraConfig(reader);
    // With a client, the target changes under its dataLock and while the request is awaited;
    // without one, at once.
    commitAnswer(m_client, identifier(), [&] { m_target = received; });
}

} // namespace quorva::com::client::messages
