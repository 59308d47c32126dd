#pragma once

#include <cstdint>

#include "vision/io/net/TCPSocket.h"

namespace quorva::test {

// Opens `listener` on a free port chosen by the system and returns that port.
inline std::uint16_t listenOnFreePort(quorva::io::net::TCPSocket& listener)
{
    listener.open();
    listener.bind(0);
    listener.listen();
    return listener.localPort();
}

// Connects `client` to `server` over loopback; afterwards `server` holds the accepted connection.
// The connect completes through the listen backlog, so no second thread is needed.
inline void connectOverLoopback(quorva::io::net::TCPSocket& server,
                                quorva::io::net::TCPSocket& client)
{
    const std::uint16_t port = listenOnFreePort(server);
    client.open();
    client.connect("127.0.0.1", port);
    server.accept();
}

} // namespace quorva::test
