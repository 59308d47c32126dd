#pragma once

#include <cstdint>

#include "vision/database/Database.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Sends the comparator name and the transform of the client's database.
class SetDatabaseConfig : public quorva::io::com::Message {
public:
    explicit SetDatabaseConfig(const quorva::database::Database& source);
    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    const quorva::database::Database& m_source;
};

} // namespace quorva::com::client::messages
