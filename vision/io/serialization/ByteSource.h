#pragma once

#include <cstddef>
#include <cstdint>

namespace quorva::io::serialization {

// Origin of a binary body: a memory span, or a socket's buffered input stream.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Delivers exactly `length` bytes into `data`, or throws (end of data, broken stream).
    virtual void read(std::uint8_t* data, std::size_t length) = 0;

protected:
    ByteSource() = default;
    ByteSource(const ByteSource&) = default;
    ByteSource& operator=(const ByteSource&) = default;
};

} // namespace quorva::io::serialization
