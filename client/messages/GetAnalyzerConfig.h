#pragma once

#include <cstdint>

#include "vision/analysis/AnalyzerConfig.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// Asks for the server's analyzer configuration; the answer is read into the client's copy.
class GetAnalyzerConfig : public quorva::io::com::Message {
public:
    explicit GetAnalyzerConfig(quorva::analysis::AnalyzerConfig& target, Client* client = nullptr);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    quorva::analysis::AnalyzerConfig& m_target;
    Client* m_client;
};

} // namespace quorva::com::client::messages
