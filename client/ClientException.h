#pragma once

#include <string>

#include "vision/Exception.h"

namespace quorva::com::client {

// Failure of the protocol client; the only exception that Client::connect lets out.
class ClientException : public quorva::Exception {
public:
    explicit ClientException(std::string message) : quorva::Exception(std::move(message)) {}
};

} // namespace quorva::com::client
