#pragma once

#include "vision/io/serialization/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorva::io::serialization {

// Growable in-memory sink: a message body is built here before it is sent in one piece.
class MemorySink : public ByteSink {
public:
    MemorySink() = default;

    void write(const std::uint8_t* data, std::size_t length) override;

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    // Hands the bytes over and leaves the sink empty.
    std::vector<std::uint8_t> take();
    void clear() { m_bytes.clear(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace quorva::io::serialization
