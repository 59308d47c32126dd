#pragma once

#include <cstdint>

#include "vision/database/Database.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Answer-only prototype (the server never sends it): the parameters of the database's current
// comparator, applied to it.
class GetDatabaseComparator : public quorva::io::com::Message {
public:
    explicit GetDatabaseComparator(quorva::database::Database& target);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    quorva::database::Database& m_target;
};

} // namespace quorva::com::client::messages
