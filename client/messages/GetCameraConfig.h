#pragma once

#include <cstdint>

#include "vision/camera/CameraConfig.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// Asks for the server's camera configuration; the answer is read into the client's copy.
class GetCameraConfig : public quorva::io::com::Message {
public:
    explicit GetCameraConfig(quorva::camera::CameraConfig& target, Client* client = nullptr);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    quorva::camera::CameraConfig& m_target;
    Client* m_client;
};

} // namespace quorva::com::client::messages
