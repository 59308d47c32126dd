#pragma once

#include <cstdint>

#include "vision/database/Database.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// Answer-only prototype (the server never sends it): the parameters of the database's current
// comparator, applied to it.
class GetDatabaseComparator : public quorva::io::com::Message {
public:
    explicit GetDatabaseComparator(quorva::database::Database& target, Client* client = nullptr);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    quorva::database::Database& m_target;
    Client* m_client;
};

} // namespace quorva::com::client::messages
