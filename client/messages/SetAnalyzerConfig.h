/*
 * Turns an analyzer configuration into a request whose body is produced on demand by write.
 */
#pragma once

#include <cstdint>

#include "vision/analysis/AnalyzerConfig.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Sends the client's analyzer configuration copy.
class SetAnalyzerConfig : public quorva::io::com::Message {
public:
    explicit SetAnalyzerConfig(const quorva::analysis::AnalyzerConfig& source);
    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    // Not owned: it must stay alive until the message has been written.
    const quorva::analysis::AnalyzerConfig& m_source;
};

} // namespace quorva::com::client::messages
