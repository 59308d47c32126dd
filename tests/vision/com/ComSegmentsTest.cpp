// How a message leaves the socket: a large one in full segments rather than one small packet per
// 1024-byte piece, a small one at once. Counted from the sending socket's TCP statistics on the
// loopback, never timed.
#include <gtest/gtest.h>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <future>
#include <vector>

#include "tests/vision/com/ChannelFixture.h"
#include "tests/vision/com/ProbeMessage.h"
#include "vision/io/com/Com.h"

namespace {

using quorva::io::com::Com;
using quorva::io::com::Message;
using quorva::io::net::TCPSocket;
using Bytes = std::vector<std::uint8_t>;

tcp_info tcpInfo(int descriptor)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    EXPECT_EQ(::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length), 0);
    return info;
}

// A server-mode channel and a plain peer on the loopback, with the channel's descriptor kept
// for its statistics. Without Nagle's delay, as the camera server accepts its peers.
struct Pair {
    Pair()
    {
        TCPSocket listener;
        const std::uint16_t port = quorva::test::listenOnFreePort(listener);
        peer.open();
        peer.connect("127.0.0.1", port);
        descriptor = listener.acceptHandle();
        const int on = 1;
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        server.adopt(descriptor);
    }
    Com server{true};
    TCPSocket peer;
    int descriptor = -1;
};

Bytes framed(std::size_t bodyBytes)
{
    auto message = quorva::test::probe("Stream", Message::Notification, [&](auto& writer) {
        for (std::size_t i = 0; i < bodyBytes; ++i) {
            writer.writeUInt8(static_cast<std::uint8_t>(i * 7));
        }
    });
    return Com::frameOf(*message);
}

TEST(ComSegmentsTest, ALargeMessageLeavesInFullSegmentsWhileThePeerReadsPieceByPiece)
{
    Pair pair;
    const Bytes bytes = framed(600 * 1024); // both camera images of a Stream
    // The peer reads through its own 1024-byte stream buffer, as a client does, so the sender
    // is never far ahead: without corking nearly every piece would go out on its own.
    std::future<Bytes> received = std::async(
        std::launch::async, [&] { return quorva::test::readExactly(pair.peer, bytes.size()); });
    const std::uint32_t before = tcpInfo(pair.descriptor).tcpi_segs_out;
    pair.server.sendFrame(bytes);
    EXPECT_EQ(quorva::test::await(received), bytes);
    const std::uint32_t segments = tcpInfo(pair.descriptor).tcpi_segs_out - before;
    EXPECT_LE(segments, 20u) << "a 600 KiB message in " << segments << " segments";
}

TEST(ComSegmentsTest, EachMessageEndLeavesWithoutWaitingForMore)
{
    Pair pair;
    for (const std::size_t body : {std::size_t{4}, std::size_t{1020}, std::size_t{3000}}) {
        SCOPED_TRACE(body);
        const Bytes bytes = framed(body);
        pair.server.sendFrame(bytes);
        // Nothing of the message is held back once the send has returned.
        EXPECT_EQ(tcpInfo(pair.descriptor).tcpi_notsent_bytes, 0u);
        EXPECT_EQ(quorva::test::readExactly(pair.peer, bytes.size()), bytes);
    }
}

} // namespace
