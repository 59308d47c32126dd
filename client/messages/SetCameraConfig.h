/*
 * Makes a request out of a camera configuration, with write as the one step that reads it.
 */
#pragma once

#include <cstdint>

#include "vision/camera/CameraConfig.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Sends the client's camera configuration copy.
class SetCameraConfig : public quorva::io::com::Message {
public:
    explicit SetCameraConfig(const quorva::camera::CameraConfig& source);
    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    // A reference without ownership; destroying the configuration before the send would leave it
    // dangling.
    const quorva::camera::CameraConfig& m_source;
};

} // namespace quorva::com::client::messages
