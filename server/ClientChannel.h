#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/TcpAcceptor.h"
#include "vision/concurrent/Mutex.h"
#include "vision/io/com/Com.h"

namespace quorva::com::server {

// One server end of a message channel and its single peer: accepting with the hello record,
// pushes from any thread, and the end of the connection. A push that fails (also one that hit the
// send time-out of a peer that stopped reading) drops the peer at once and keeps the reason; the
// thread that receives then notices the closed socket, cleans up and reports the reason. The
// pusher never logs: it may be a logging thread that holds its logger, and a warning on another
// logger from there would take two loggers in an order that another pusher may reverse.
//
// Lock order: the push gate, then the channel's send mutex. Nothing that logs runs inside the
// gate.
class ClientChannel {
public:
    ClientChannel();

    quorva::io::com::Com& com() { return m_com; }

    // Listens on port, returns when keepGoing() is false right after the listen, else accepts one
    // peer, sends the hello record (the four version values, then the image width and height
    // from imageSize, which may throw: the peer then has 16 bytes and is dropped) and marks it
    // connected. Throws on failure; the channel is then reset.
    void acceptPeer(std::uint16_t port, const std::function<bool()>& keepGoing,
                    const std::function<std::int32_t()>& imageWidth,
                    const std::function<std::int32_t()>& imageHeight);

    bool isConnected() const { return m_connected.load(); }

    // Sends a push while a peer is connected. When the send fails the peer is dropped and the
    // reason is kept for takeFailure.
    void push(std::unique_ptr<quorva::io::com::Message> message);

    // The reason the first failed push of this peer gave, once; nothing when no push failed (or
    // the failure came from drop or wake). For the receiving thread, after drop.
    std::optional<std::string> takeFailure();

    // Takes the peer off: no more pushes, its socket shut down. True when it was connected.
    bool drop();

    // Closes the socket and empties both streams (after the receiving thread has given up); a
    // kept failure is forgotten.
    void reset();

    // Wakes a thread waiting in accept or receive (stop).
    void wake();

    // The port being listened on while waiting for a peer, 0 otherwise.
    std::uint16_t listeningPort() const { return m_acceptor.localPort(); }

private:
    quorva::io::com::Com m_com{true};
    TcpAcceptor m_acceptor;
    quorva::concurrent::Mutex m_pushGate;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_dropping{false};
    std::optional<std::string> m_failure; // under the push gate
};

} // namespace quorva::com::server
