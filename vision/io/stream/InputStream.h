#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "vision/io/net/SocketException.h"
#include "vision/io/serialization/ByteSource.h"

namespace quorva::io::stream {

// A 1024-byte buffer behind a socket type S, which derives from this stream and offers
//   bool waitReadable(std::int32_t millis)  true when a receive will not block (data, a closed
//                                           peer or an error is pending), false after the wait;
//   std::int32_t tryReceive(void*, std::int32_t)  one receive of at most that many bytes of what
//                                           has arrived, without blocking: how many came, 0 for
//                                           a closed peer, S::WouldBlock when nothing waits.
// Input that is already waiting is taken at once; the socket is polled only when it has none.
// No lock: one thread reads.
template <typename S> class InputStream : public quorva::io::serialization::ByteSource {
public:
    static constexpr std::size_t Capacity = 1024;
    // A reader on an idle connection looks for input this often.
    static constexpr std::int32_t PollMillis = 50;

    // Delivers exactly `length` bytes, refilling the buffer with one receive of at most 1024
    // bytes whenever it runs empty; blocks until the bytes have come. A peer that closes the
    // connection, or the own side shutting the socket down, ends the wait with a SocketException.
    void read(std::uint8_t* data, std::size_t length) override
    {
        while (length > 0) {
            if (m_position == m_count) {
                refill();
            }
            const std::size_t part = std::min(length, m_count - m_position);
            std::memcpy(data, m_buffer.data() + m_position, part);
            m_position += part;
            data += part;
            length -= part;
        }
    }

    // Drops the buffered bytes (a connection has ended).
    void discardInput()
    {
        m_position = 0;
        m_count = 0;
    }

    std::size_t bufferedInput() const { return m_count - m_position; }

    // Blocks until at least one byte is buffered, however long the connection stays idle (a
    // read deadline is not applied here). Fails like read when the peer closes.
    void awaitInput()
    {
        if (m_position == m_count) {
            refill();
        }
    }

    // Until it is cleared (nothing), a read that still waits for input at this point in time
    // fails with a SocketException, so a peer that stops half-way cannot hold the reader.
    void setReadDeadline(std::optional<std::chrono::steady_clock::time_point> deadline)
    {
        m_deadline = deadline;
    }

protected:
    InputStream() = default;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    ~InputStream() override = default;

private:
    S& owner() { return static_cast<S&>(*this); }

    void refill()
    {
        m_position = 0;
        m_count = 0;
        for (;;) {
            const std::int32_t received =
                owner().tryReceive(m_buffer.data(), static_cast<std::int32_t>(Capacity));
            if (received > 0) {
                m_count = static_cast<std::size_t>(received);
                return;
            }
            if (received == 0) {
                // Without this a closed peer would look like an idle one for ever.
                throw quorva::io::net::SocketException("Connection closed by peer.");
            }
            while (!owner().waitReadable(PollMillis)) {
                if (m_deadline && std::chrono::steady_clock::now() >= *m_deadline) {
                    throw quorva::io::net::SocketException::fromErrno(
                        "Timeout while receiving data.", ETIMEDOUT);
                }
            }
        }
    }

    std::array<std::uint8_t, Capacity> m_buffer{};
    std::size_t m_position = 0;
    std::size_t m_count = 0;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
};

} // namespace quorva::io::stream
