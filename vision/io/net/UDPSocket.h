#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "vision/io/stream/OutputStream.h"

namespace quorva::io::net {

// IPv4 UDP socket sending datagrams to one receiver. Its output stream collects a datagram;
// flush sends it. Use: open, setReceiver and bind (either order), sendTo or the stream, close.
// No lock: one thread sends. Failures are SocketExceptions.
class UDPSocket : public quorva::io::stream::OutputStream<UDPSocket> {
public:
    static constexpr std::uint16_t DefaultLocalPort = 7756;

    // localPort is the port bind() uses (0 lets the system choose).
    explicit UDPSocket(std::uint16_t localPort = DefaultLocalPort);
    ~UDPSocket() override;
    UDPSocket(const UDPSocket&) = delete;
    UDPSocket& operator=(const UDPSocket&) = delete;

    // Creates the datagram socket; "Socket already open." when it is open.
    void open();

    // Binds to any local address and the local port given at construction.
    void bind();

    // Sets the receiver from a dotted IPv4 address and a port; "Invalid IP address." when the
    // text is no dotted address. Address and port are kept in network byte order.
    void setReceiver(const char* address, std::uint16_t port);

    // One datagram to the receiver; "Receiver not yet specified." before setReceiver.
    void sendTo(const void* data, std::size_t length);

    // The output stream's send: one datagram to the receiver.
    void send(const void* data, std::size_t length) { sendTo(data, length); }

    void close();

    bool isOpen() const { return m_handle.load() != -1; }

    // The port the socket is bound to.
    std::uint16_t boundPort() const;

    // Receiver in network byte order, 0 when not set.
    std::uint32_t receiverAddress() const { return m_receiverAddress; }
    std::uint16_t receiverPort() const { return m_receiverPort; }

private:
    std::atomic<int> m_handle{-1};
    std::uint16_t m_localPort;
    std::uint32_t m_receiverAddress = 0;
    std::uint16_t m_receiverPort = 0;
};

} // namespace quorva::io::net
