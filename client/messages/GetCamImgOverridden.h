#pragma once

#include <atomic>

#include "vision/io/com/Message.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// Asks the test-tool channel whether the camera's image source is overridden; the answer is one
// byte (non-zero: overridden), stored into the target flag.
class GetCamImgOverridden : public quorva::io::com::Message {
public:
    explicit GetCamImgOverridden(std::atomic<bool>* target = nullptr, Client* client = nullptr);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    std::atomic<bool>* m_target;
    Client* m_client;
};

} // namespace quorva::com::client::messages
