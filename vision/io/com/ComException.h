#pragma once

#include "vision/io/IOException.h"

namespace quorva::io::com {

// Failures of the message channel.
class ComException : public quorva::io::IOException {
public:
    using quorva::io::IOException::IOException;
};

} // namespace quorva::io::com
