#pragma once

#include <cstdint>

#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Keep-alive, both ways, without body; a received one is read and ignored.
class TestConnection : public quorva::io::com::Message {
public:
    TestConnection();
};

} // namespace quorva::com::client::messages
