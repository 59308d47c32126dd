#pragma once

#include "configclient/Exception.h"

namespace dolvane::project {

// A project file that could not be named, read or written.
class ProjectException : public dolvane::Exception {
public:
    using dolvane::Exception::Exception;
};

} // namespace dolvane::project
