#pragma once

#include "vision/Exception.h"

namespace quorva::io {

// File, buffer and stream failures.
class IOException : public quorva::Exception {
public:
    using quorva::Exception::Exception;
};

} // namespace quorva::io
