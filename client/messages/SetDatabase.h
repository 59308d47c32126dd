#pragma once

#include <cstdint>

#include "vision/database/Database.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Sends the client's whole template database, from a copy taken under its locks, so the
// parameter body always belongs to the comparator name written before it.
class SetDatabase : public quorva::io::com::Message {
public:
    explicit SetDatabase(const quorva::database::Database& source);
    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    const quorva::database::Database& m_source;
};

} // namespace quorva::com::client::messages
