#pragma once

#include <cstdint>

#include "vision/database/Database.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Sends the parameters of the client's current comparator, in the body of its kind (nothing
// for a comparator without parameter body).
class SetDatabaseComparator : public quorva::io::com::Message {
public:
    explicit SetDatabaseComparator(const quorva::database::Database& source);
    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    const quorva::database::Database& m_source;
};

} // namespace quorva::com::client::messages
