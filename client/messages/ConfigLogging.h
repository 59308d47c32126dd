#pragma once

#include <cstdint>

#include "vision/io/com/Message.h"
#include "vision/logging/Logging.h"

namespace quorva::com::client::messages {

// Switches the server's log streaming on or off; the answer carries the whole logging state,
// which replaces the content of the client's mirror of the server's loggers.
class ConfigLogging : public quorva::io::com::Message {
public:
    ConfigLogging(bool on, quorva::logging::Logging& mirror);
    void write(quorva::io::serialization::BinaryWriter& writer) override;
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    bool m_on;
    quorva::logging::Logging& m_mirror;
};

} // namespace quorva::com::client::messages
