#pragma once

#include "vision/io/IOException.h"

namespace quorva::io::serialization {

// A binary body or an XML document that cannot be read (or written).
class SerializationException : public quorva::io::IOException {
public:
    using quorva::io::IOException::IOException;
};

} // namespace quorva::io::serialization
