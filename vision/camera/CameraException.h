#pragma once

#include "vision/Exception.h"

namespace quorva::camera {

// Failures of the camera and its implementations.
class CameraException : public quorva::Exception {
public:
    using quorva::Exception::Exception;
};

} // namespace quorva::camera
