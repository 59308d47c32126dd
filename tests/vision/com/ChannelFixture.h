#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/vision/net/Loopback.h"
#include "vision/concurrent/Mutex.h"
#include "vision/io/com/Com.h"
#include "vision/io/net/TCPSocket.h"

namespace quorva::test {

// Generous bound for anything a test waits for; never a measure of speed.
constexpr auto ChannelTimeout = std::chrono::seconds(30);

// Loops on receive() on its own thread until it throws, and keeps the text of what it threw.
class ReceiveLoop {
public:
    explicit ReceiveLoop(quorva::io::com::Com& com, quorva::concurrent::Mutex* extra = nullptr)
        : m_com(com), m_thread([this, extra] { loop(extra); })
    {
    }
    ~ReceiveLoop()
    {
        m_com.shutdown();
        m_thread.join();
    }
    ReceiveLoop(const ReceiveLoop&) = delete;
    ReceiveLoop& operator=(const ReceiveLoop&) = delete;

    // The text the loop ended with; aborts when it does not end within the time-out.
    std::string waitForEnd()
    {
        if (m_ended.wait_for(ChannelTimeout) != std::future_status::ready) {
            std::fputs("receive loop did not end\n", stderr);
            std::abort();
        }
        return m_ended.get();
    }

private:
    void loop(quorva::concurrent::Mutex* extra)
    {
        try {
            for (;;) {
                m_com.receive(extra);
            }
        } catch (const std::exception& e) {
            m_end.set_value(e.what());
        }
    }

    quorva::io::com::Com& m_com;
    std::promise<std::string> m_end;
    std::future<std::string> m_ended = m_end.get_future();
    std::thread m_thread;
};

// Waits for a future with the time-out; aborts when it does not become ready (its thread would
// otherwise hang the test).
template <typename T> T await(std::future<T>& future)
{
    if (future.wait_for(ChannelTimeout) != std::future_status::ready) {
        std::fputs("call did not return\n", stderr);
        std::abort();
    }
    return future.get();
}

inline std::vector<std::uint8_t> readExactly(quorva::io::net::TCPSocket& socket, std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    socket.read(bytes.data(), n);
    return bytes;
}

// True when the peer has closed the connection (a receive delivers 0 bytes).
inline bool peerClosed(quorva::io::net::TCPSocket& socket)
{
    std::uint8_t byte = 0;
    if (!socket.waitReadable(30000)) {
        return false;
    }
    return socket.receive(&byte, 1) == 0;
}

inline void sendRaw(quorva::io::net::TCPSocket& socket, const std::vector<std::uint8_t>& bytes)
{
    socket.send(bytes.data(), bytes.size());
}

} // namespace quorva::test
