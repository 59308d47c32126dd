#pragma once

#include "vision/io/serialization/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorva::io::serialization {

// Reads from a span of bytes it does not own; running past its end is a SerializationException.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    void read(std::uint8_t* data, std::size_t length) override;

    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return m_position == m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

} // namespace quorva::io::serialization
