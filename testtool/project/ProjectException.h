#pragma once

#include "testtool/Exception.h"

namespace tirsel::project {

// Failures of setting the project file, loading and saving; the message is shown to the user.
class ProjectException : public tirsel::Exception {
public:
    using tirsel::Exception::Exception;
};

} // namespace tirsel::project
