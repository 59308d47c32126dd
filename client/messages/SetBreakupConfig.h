/*
 * Wraps a polygon divider configuration in a request that fills its body when write is called.
 */
#pragma once

#include <cstdint>

#include "vision/breakup/BreakupConfig.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Sends the client's polygon divider configuration copy.
class SetBreakupConfig : public quorva::io::com::Message {
public:
    explicit SetBreakupConfig(const quorva::breakup::BreakupConfig& source);
    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    // Borrowed, not copied, so the configuration has to outlive this message.
    const quorva::breakup::BreakupConfig& m_source;
};

} // namespace quorva::com::client::messages
