#pragma once

#include <cstdint>

#include "vision/breakup/BreakupConfig.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// Asks for the server's polygon divider configuration; the answer is read into the copy.
class GetBreakupConfig : public quorva::io::com::Message {
public:
    explicit GetBreakupConfig(quorva::breakup::BreakupConfig& target, Client* client = nullptr);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    quorva::breakup::BreakupConfig& m_target;
    Client* m_client;
};

} // namespace quorva::com::client::messages
