#pragma once

#include <cstdint>

#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Sends the local time at the moment the body is written (IsUTC 0).
class SetSysTime : public quorva::io::com::Message {
public:
    SetSysTime();
    void write(quorva::io::serialization::BinaryWriter& writer) override;
};

} // namespace quorva::com::client::messages
