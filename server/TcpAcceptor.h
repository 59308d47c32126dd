#pragma once

#include <atomic>
#include <cstdint>

#include "vision/io/net/TCPSocket.h"

namespace quorva::com::server {

// The listening side of a server channel. Unlike a plain listening socket it hands out accepted
// connections with a send time-out, so that a peer that stops reading makes the server's sends
// fail after SendTimeoutMillis instead of blocking the capture thread for ever, and it can be woken
// from another thread: shutdown() makes a waiting or a later accept() fail at once.
class TcpAcceptor {
public:
    static constexpr int SendTimeoutMillis = 5000;

    TcpAcceptor() = default;
    ~TcpAcceptor();
    TcpAcceptor(const TcpAcceptor&) = delete;
    TcpAcceptor& operator=(const TcpAcceptor&) = delete;

    // Opens, binds (address reuse on, any local address) and listens with a backlog of 10.
    // Throws quorva::io::net::SocketException ("Couldn't open socket.", "Binding socket
    // failed.", "Error listening."). port 0 lets the system choose (see localPort).
    void listen(std::uint16_t port);

    // Waits for a peer and returns its connected handle (the caller owns it); the listening
    // socket is closed, so the port is free for the next listen. Throws SocketException "Error
    // accepting connection." when the wait fails or was ended by shutdown().
    int accept();

    // Ends a waiting accept and makes the next one fail until listen() is called again (which
    // clears it: an owner checks its own running flag after listen). Safe from any thread.
    void shutdown();

    void close();
    std::uint16_t localPort() const { return m_port.load(); }

private:
    quorva::io::net::TCPSocket m_socket;
    std::atomic<std::uint16_t> m_port{0};
    std::atomic<bool> m_shutdown{false};
};

} // namespace quorva::com::server
