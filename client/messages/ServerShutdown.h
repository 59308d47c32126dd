#pragma once

#include <cstdint>

#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Asks the server to stop; no body, no answer.
class ServerShutdown : public quorva::io::com::Message {
public:
    ServerShutdown();
};

} // namespace quorva::com::client::messages
