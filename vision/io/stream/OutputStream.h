#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vision/io/serialization/ByteSink.h"

namespace quorva::io::stream {

// A 1024-byte buffer in front of a socket type S, which derives from this stream and offers
// send(const void*, std::size_t), sending the whole block or throwing. Only whole buffers travel
// while writing; flush sends the rest. No lock: the owner serialises its writers.
template <typename S> class OutputStream : public quorva::io::serialization::ByteSink {
public:
    static constexpr std::size_t Capacity = 1024;

    // Copies the bytes into the buffer. Each time the buffer fills up before the bytes are all
    // taken, the full buffer is sent in one send; what remains stays buffered (also a block that
    // fills the buffer exactly, until the next write or flush).
    void write(const std::uint8_t* data, std::size_t length) override
    {
        while (length > Capacity - m_position) {
            const std::size_t part = Capacity - m_position;
            std::memcpy(m_buffer.data() + m_position, data, part);
            data += part;
            length -= part;
            m_position = 0; // a failed send leaves nothing stale behind
            owner().send(m_buffer.data(), Capacity);
        }
        if (length > 0) {
            std::memcpy(m_buffer.data() + m_position, data, length);
            m_position += length;
        }
    }

    // Sends the buffered bytes in one send and empties the buffer.
    void flush()
    {
        const std::size_t length = m_position;
        m_position = 0;
        if (length > 0) {
            owner().send(m_buffer.data(), length);
        }
    }

    // Drops the buffered bytes (a connection has ended).
    void discardOutput() { m_position = 0; }

    std::size_t bufferedOutput() const { return m_position; }

protected:
    OutputStream() = default;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    ~OutputStream() override = default;

private:
    S& owner() { return static_cast<S&>(*this); }

    std::array<std::uint8_t, Capacity> m_buffer{};
    std::size_t m_position = 0;
};

} // namespace quorva::io::stream
