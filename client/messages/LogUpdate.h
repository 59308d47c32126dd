#pragma once

#include "vision/io/com/Message.h"
#include "vision/io/serialization/LogUpdateRecord.h"
#include "vision/logging/Logging.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// One new server log entry (logger name, logger index, entry), logged into the mirror's logger
// at that index, or into the logger of that name (created on first use) when the mirror has no
// logger at the index. The mirror then echoes it and publishes a LogEvent (inside the client's
// dataLock and the logger's lock). With a client, an entry is taken only while the client
// wants server logs, its text is cut to the mirror's bound, and a new logger beyond the
// mirror's bound is not made (the entry is dropped); the client counts what is dropped.
class LogUpdate : public quorva::io::com::Message {
public:
    explicit LogUpdate(quorva::logging::Logging& mirror, Client* client = nullptr);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    // False when the entry's logger would be one too many.
    bool mirror(quorva::io::serialization::LogUpdateRecord& record);

    quorva::logging::Logging& m_mirror;
    Client* m_client;
};

} // namespace quorva::com::client::messages
