#pragma once

#include <QString>

#include "client/gui/Exception.h"

namespace dolvane {

// Base of the configuration client's own failures.
class Exception : public quorva::gui::Exception {
public:
    using quorva::gui::Exception::Exception;
};

} // namespace dolvane
