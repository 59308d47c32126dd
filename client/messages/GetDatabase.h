#pragma once

#include <cstdint>

#include "vision/database/Database.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// Asks for the server's whole template database. The answer is read and checked completely
// before the client's copy takes it, so a refused body leaves the copy as it was.
class GetDatabase : public quorva::io::com::Message {
public:
    explicit GetDatabase(quorva::database::Database& target, Client* client = nullptr);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    quorva::database::Database& m_target;
    Client* m_client;
};

} // namespace quorva::com::client::messages
