#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <netinet/in.h>

#include "vision/io/stream/InputStream.h"
#include "vision/io/stream/OutputStream.h"

namespace quorva::io::net {

// IPv4 TCP socket with a 1024-byte buffered stream each way (the streams are its bases, and the
// binary writer and reader run over them).
//
// Server use: open, bind(port), listen, accept (the accepted connection replaces the listening
// socket, so the port is free for the next listener), then send and the streams, then close.
// Client use: open, connect(host, port), then the same.
//
// One thread receives and the owner serialises senders. Another thread may call shutdown() (or
// close()) at any time to wake a thread blocked in accept or in a read: the blocked call then
// fails with a SocketException. Every failure is a SocketException with the socket error code.
class TCPSocket : public quorva::io::stream::InputStream<TCPSocket>,
                  public quorva::io::stream::OutputStream<TCPSocket> {
public:
    static constexpr int SendBufferSize = 131072;
    static constexpr int ListenBacklog = 10;
    // How often a connect in progress looks for a stop.
    static constexpr int StopPollMillis = 100;

    TCPSocket() = default;
    ~TCPSocket() override;
    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    // Creates the stream socket with a 131072-byte send buffer; does nothing when already open.
    void open();

    // Binds to any local address and the port (0 lets the system choose a free one, see
    // localPort). Address reuse is switched on first, so a port whose last connection is still
    // open or lingering can be listened on again.
    void bind(std::uint16_t port);

    // Listens with a backlog of 10.
    void listen();

    // Blocks until a peer connects, then closes the listening socket and keeps the connection,
    // whose sends fail after sendTimeoutMillis without progress (0: wait for ever).
    void accept(std::int32_t sendTimeoutMillis = 0);

    // Blocks until a peer connects and hands its connected handle to the caller (who owns it),
    // with the send time-out as above; the listening socket stays. A shutdown() ends the wait
    // with "Error accepting connection.".
    int acceptHandle(std::int32_t sendTimeoutMillis = 0);

    // Connects to the host: a dotted IPv4 address or a host name, looked up first (null means
    // 0.0.0.0). The attempt ends after timeoutMillis (negative: when the system gives up) with
    // the "timed out" code, and at once with the "interrupted" code when shutdown() or close()
    // is called from another thread meanwhile. Failures are SocketException "Connecting to host
    // failed." with the system's code, or the lookup's ("Host not found" and the like). The
    // lookup itself takes as long as the system's resolver does.
    void connect(const char* host, std::uint16_t port, std::int32_t timeoutMillis = -1);

    // The IPv4 address of a dotted address or host name, in network order; null is 0.0.0.0.
    // SocketException "Connecting to host failed." with the lookup's code when none is found.
    static in_addr_t resolve(const char* host);

    // Sends the whole block; a peer that has gone away is an error, never a signal.
    void send(const void* data, std::size_t length);

    // A send that can hand the peer nothing for this long fails (0: waits for ever).
    void setSendTimeout(std::int32_t millis);

    // One receive of at most `length` bytes straight from the socket, bypassing the buffered
    // input stream. Returns the number received; 0 means the peer closed the connection.
    std::int32_t receive(void* buffer, std::int32_t length);

    // What tryReceive returns when nothing has arrived.
    static constexpr std::int32_t WouldBlock = -1;
    // As receive, but takes only what has already arrived: WouldBlock when nothing waits.
    std::int32_t tryReceive(void* buffer, std::int32_t length);

    // While corked, the system holds back segments that are not full; uncorking sends what it
    // holds at once. Corking a whole message lets it leave in as few segments as its size needs
    // without delaying its end. Best effort: on a closed socket it does nothing (the sends
    // report the failure).
    void setCorked(bool on) noexcept;

    // Bytes that can be read without blocking.
    std::int32_t available() const;

    // Waits up to `millis` for input; true when a receive will not block (data, a closed peer or
    // a pending error).
    bool waitReadable(std::int32_t millis) const;

    // Shuts the connection down both ways without releasing the handle; wakes a thread blocked
    // in accept, connect or a read. Safe from any thread; does nothing when closed. A connect
    // or accept on this handle fails from then on (open() makes a new one).
    void shutdown();

    // Shuts down and closes the socket; the handle becomes -1. Does nothing when closed.
    void close();

    bool isOpen() const;

    // The local port the socket is bound to (the chosen one after bind(0)).
    std::uint16_t localPort() const;

    // Takes ownership of an already connected stream socket handle (for instance one end of a
    // socket pair); an open socket is closed first.
    void adopt(int handle);

    // Drops what both streams hold; used when a connection has ended.
    void resetStreams();

private:
    // An operating-system socket, closed when the last user lets go of it. A call in progress
    // keeps its handle alive, so a close from another thread can never pull the descriptor
    // away under it (nor let the number be reused meanwhile).
    struct Handle {
        explicit Handle(int descriptor) : fd(descriptor) {}
        ~Handle();
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        const int fd;
        // Set by shutdown() and close(): a connect or accept in progress gives up.
        mutable std::atomic<bool> stopped{false};
    };

    // The current handle; a SocketException with `message` and the "not a socket" code when
    // the socket is closed.
    std::shared_ptr<const Handle> handleOrThrow(const char* message) const;
    void replaceHandle(std::shared_ptr<const Handle> handle);
    // One receive with the system's flags; WouldBlock only for a receive that must not wait.
    std::int32_t receiveWith(void* buffer, std::int32_t length, int flags);

    mutable std::mutex m_handleMutex;
    std::shared_ptr<const Handle> m_handle;
};

} // namespace quorva::io::net
