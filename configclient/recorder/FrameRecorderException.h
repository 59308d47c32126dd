#pragma once

#include "configclient/project/ProjectException.h"

namespace dolvane::recorder {

// A record file that could not be written or read; the message names the failing step.
class FrameRecorderException : public dolvane::project::ProjectException {
public:
    using dolvane::project::ProjectException::ProjectException;
};

} // namespace dolvane::recorder
