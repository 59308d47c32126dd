#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelm::test {

// An HTTP proxy on a free loopback port that only tunnels: it answers each "CONNECT host:port"
// with 200 and then relays the bytes to 127.0.0.1:port untouched. It records the head of every
// CONNECT request it received.
class TunnelProxy {
public:
    TunnelProxy();
    ~TunnelProxy();
    TunnelProxy(const TunnelProxy&) = delete;
    TunnelProxy& operator=(const TunnelProxy&) = delete;

    std::uint16_t port() const { return m_port; }
    // The request line and headers of each CONNECT, in arrival order.
    std::vector<std::string> connectRequests() const;
    // Ends every open tunnel and returns once all are closed, so the next call has to connect
    // again.
    void dropTunnels();

private:
    void acceptLoop();
    void serve(int client);

    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    std::condition_variable m_closed;
    std::vector<std::string> m_connects;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
};

} // namespace kelm::test
