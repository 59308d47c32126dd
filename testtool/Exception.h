#pragma once

#include "client/gui/Exception.h"

namespace tirsel {

// Base exception of the test tool: a user-facing message.
class Exception : public quorva::gui::Exception {
public:
    using quorva::gui::Exception::Exception;
};

} // namespace tirsel
