#pragma once

#include <cstddef>
#include <cstdint>

namespace quorva::io::serialization {

// Destination of a binary body: a memory buffer, or a socket's buffered output stream.
class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Appends `length` bytes. Throws the sink's exception when they cannot be taken.
    virtual void write(const std::uint8_t* data, std::size_t length) = 0;

protected:
    ByteSink() = default;
    ByteSink(const ByteSink&) = default;
    ByteSink& operator=(const ByteSink&) = default;
};

} // namespace quorva::io::serialization
