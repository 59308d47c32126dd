/*
 * Exercises UDPSocket over loopback: opening, binding, choosing a receiver and sending. The usual
 * order is open, bind, setReceiver, then write and flush, and the tests also check what happens
 * when a step is repeated or left out. Receiver is a plain system socket at the other end, so
 * arriving datagrams are checked without relying on the class under test.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "vision/io/net/SocketException.h"
#include "vision/io/net/UDPSocket.h"

namespace {

using quorva::io::net::SocketException;
using quorva::io::net::UDPSocket;

// A plain datagram socket on a free loopback port, closed at the end of the test.
class Receiver {
public:
    Receiver() : m_handle(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        // The zeroed port makes bind choose a free one, and getsockname then reads back which it
        // was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Receiver() { ::close(m_handle); }

    std::uint16_t port() const { return m_port; }

    // One datagram, or nothing after 20 s.
    std::vector<std::uint8_t> receive()
    {
        // Datagrams can be lost, so a bare recv might block for ever; the poll puts a limit on the
        // wait.
        pollfd entry{m_handle, POLLIN, 0};
        if (::poll(&entry, 1, 20000) != 1) {
            return {};
        }
        std::vector<std::uint8_t> bytes(2048);
        const ssize_t n = ::recv(m_handle, bytes.data(), bytes.size(), 0);
        // Cuts the buffer to the datagram's real length. A failed recv gives an empty result, the
        // same as a time-out.
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

private:
    int m_handle;
    std::uint16_t m_port = 0;
};

TEST(UDPSocketTest, OpeningTwiceFails)
{
    UDPSocket socket(0);
    socket.open();
    try {
        socket.open();
        FAIL() << "second open succeeded";
    } catch (const SocketException& e) {
        EXPECT_STREQ(e.what(), "Socket already open.");
        EXPECT_EQ(e.code(), 0);
    }
    // Closing resets the state, so the same object can be opened again.
    socket.close();
    EXPECT_NO_THROW(socket.open());
}

TEST(UDPSocketTest, SendingBeforeAReceiverIsSetFails)
{
    UDPSocket socket(0);
    socket.open();
    const std::uint8_t byte = 1;
    try {
        socket.sendTo(&byte, 1);
        FAIL() << "send without receiver succeeded";
    } catch (const SocketException& e) {
        EXPECT_STREQ(e.what(), "Receiver not yet specified.");
    }
}

TEST(UDPSocketTest, ReceiverMustBeADottedAddress)
{
    // In turn: a part above 255, five parts, a host name (not looked up here), an empty text and a
    // negative part.
    for (const char* text : {"256.1.1.1", "1.2.3.4.5", "localhost", "", "1.2.3.-4"}) {
        SCOPED_TRACE(text);
        UDPSocket socket(0);
        try {
            socket.setReceiver(text, 7455);
            ADD_FAILURE() << "accepted";
        } catch (const SocketException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Invalid IP address.", 0), 0U) << e.what();
        }
        // A rejected text must leave the receiver unset.
        EXPECT_EQ(socket.receiverAddress(), 0U);
    }
    UDPSocket socket(0);
    socket.setReceiver("127.0.0.1", 7455);
    EXPECT_EQ(socket.receiverAddress(), htonl(INADDR_LOOPBACK));
    // Address and port are held in network byte order: 7455 is 0x1D1F, which a little-endian
    // machine reads as 0x1F1D, or 7965.
    EXPECT_EQ(socket.receiverPort(), htons(7455));
}

TEST(UDPSocketTest, FlushedStreamArrivesAsOneDatagram)
{
    Receiver receiver;
    UDPSocket socket(0);
    socket.open();
    socket.bind();
    EXPECT_NE(socket.boundPort(), 0);
    socket.setReceiver("127.0.0.1", receiver.port());
    // The payload ends in a zero byte, so treating it as a C string would lose the ninth byte.
    const std::vector<std::uint8_t> payload = {'Q', 'u', 'o', 'r', 'v', 'a', 1, 7, 0};
    socket.write(payload.data(), payload.size());
    socket.flush();
    EXPECT_EQ(receiver.receive(), payload);
}

TEST(UDPSocketTest, BindsTheLocalPortGivenAtConstruction)
{
    EXPECT_EQ(UDPSocket::DefaultLocalPort, 7756);
    UDPSocket probe(0);
    probe.open();
    probe.bind();
    const std::uint16_t port = probe.boundPort();
    // The probe must release the port before the next socket can bind to it.
    probe.close();

    UDPSocket socket(port);
    socket.open();
    socket.bind();
    EXPECT_EQ(socket.boundPort(), port);

    // The first socket is still open and bound, so this bind has to fail.
    UDPSocket clash(port);
    clash.open();
    try {
        clash.bind();
        FAIL() << "second bind to the same port succeeded";
    } catch (const SocketException& e) {
        EXPECT_STREQ(e.what(), "Binding socket failed. Details: Address already in use");
    }
}

} // namespace
