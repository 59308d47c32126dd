#pragma once

#include <cstdint>

#include "vision/io/com/Message.h"
#include "vision/logging/Logging.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// Switches the server's log streaming on or off; the answer carries the whole logging state,
// which replaces the content of the client's mirror of the server's loggers (then the client
// notifies ServerLogsReplaced, still inside dataLock).
class ConfigLogging : public quorva::io::com::Message {
public:
    // Largest logging-state answer taken, in body bytes. The counts alone would allow 1024
    // loggers of 512 entries of 1 MiB texts; a real server's state is a few megabytes.
    static constexpr std::int64_t MaxAnswerBytes = 16 * 1024 * 1024;

    ConfigLogging(bool on, quorva::logging::Logging& mirror, Client* client = nullptr);
    void write(quorva::io::serialization::BinaryWriter& writer) override;
    // SerializationException for an answer above MaxAnswerBytes (the mirror stays as it was).
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    bool m_on;
    quorva::logging::Logging& m_mirror;
    Client* m_client;
};

} // namespace quorva::com::client::messages
