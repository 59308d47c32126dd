#pragma once

#include "platform/kelm_core/Exception.h"

namespace kelm::zip {

// Failures of the archive writer and reader; the message names the step and libzip's reason.
class Exception : public kelm::core::Exception {
public:
    using kelm::core::Exception::Exception;
};

} // namespace kelm::zip
