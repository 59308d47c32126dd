#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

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

    // Blocks until a peer connects, then closes the listening socket and keeps the connection.
    void accept();

    // Connects to a dotted IPv4 address (no name lookup; null means 0.0.0.0). A text that is no
    // dotted address becomes 255.255.255.255, so the connect fails.
    void connect(const char* host, std::uint16_t port);

    // Sends the whole block; a peer that has gone away is an error, never a signal.
    void send(const void* data, std::size_t length);

    // A send that can hand the peer nothing for this long fails (0: waits for ever).
    void setSendTimeout(std::int32_t millis);

    // One receive of at most `length` bytes straight from the socket, bypassing the buffered
    // input stream. Returns the number received; 0 means the peer closed the connection.
    std::int32_t receive(void* buffer, std::int32_t length);

    // Bytes that can be read without blocking.
    std::int32_t available() const;

    // Waits up to `millis` for input; true when a receive will not block (data, a closed peer or
    // a pending error).
    bool waitReadable(std::int32_t millis) const;

    // Shuts the connection down both ways without releasing the handle; wakes a thread blocked
    // in accept or in a read. Safe from any thread; does nothing when closed.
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
    };

    // The current handle; a SocketException with `message` and the "not a socket" code when
    // the socket is closed.
    std::shared_ptr<const Handle> handleOrThrow(const char* message) const;
    void replaceHandle(std::shared_ptr<const Handle> handle);

    mutable std::mutex m_handleMutex;
    std::shared_ptr<const Handle> m_handle;
};

} // namespace quorva::io::net
