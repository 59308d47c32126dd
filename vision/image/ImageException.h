#pragma once

#include "vision/Exception.h"

namespace quorva::image {

// Failures of image conversions.
class ImageException : public quorva::Exception {
public:
    using quorva::Exception::Exception;
};

} // namespace quorva::image
