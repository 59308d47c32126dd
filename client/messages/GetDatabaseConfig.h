#pragma once

#include <cstdint>

#include "vision/database/Database.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Answer-only prototype (the server never sends it): the comparator name and transform,
// applied to the client's database.
class GetDatabaseConfig : public quorva::io::com::Message {
public:
    explicit GetDatabaseConfig(quorva::database::Database& target);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    quorva::database::Database& m_target;
};

} // namespace quorva::com::client::messages
