#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace dolvane::test {

// A program on a free loopback port that takes a configuration client's connection the way a
// camera server does but answers slowly or not at all, for tests of giving up a connect. It
// serves one connection at a time and notices when the client closes it.
class FakeCameraServer {
public:
    enum class Behaviour {
        Silent,      // accepts and never sends anything
        DripHello,   // sends the hello record one byte every DripMillis
        NoAnswers,   // sends the hello, then reads the client's requests and answers none
        DripAnswers, // sends the hello, then an answer's identifier and its body byte by byte
    };
    static constexpr int DripMillis = 150;

    explicit FakeCameraServer(Behaviour behaviour);
    ~FakeCameraServer();
    FakeCameraServer(const FakeCameraServer&) = delete;
    FakeCameraServer& operator=(const FakeCameraServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // Bytes sent on the current connection; -1 before the first connection.
    int sent() const { return m_sent.load(); }
    // Bytes received from the client on the current connection.
    int received() const { return m_received.load(); }
    // The client has closed the current connection.
    bool peerClosed() const { return m_peerClosed.load(); }

private:
    void serve();
    void talk(int connection);
    bool sendByte(int connection, char byte);

    const Behaviour m_behaviour;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_sent{-1};
    std::atomic<int> m_received{0};
    std::atomic<bool> m_peerClosed{false};
    std::mutex m_lock;
    int m_connection = -1; // guarded by m_lock, shut down on destruction
    std::thread m_thread;
};

} // namespace dolvane::test
