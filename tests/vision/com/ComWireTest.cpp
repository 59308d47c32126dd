/*
 * Pins the exact bytes a Com channel puts on the wire and accepts from it, with a plain TCPSocket
 * as the other end. The expected bytes are written out by hand, so a change made to the writing
 * and reading code alike would still be noticed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

#include "tests/vision/com/ChannelFixture.h"
#include "tests/vision/com/ProbeMessage.h"
#include "vision/io/com/Com.h"

namespace {

using quorva::io::com::Com;
using quorva::io::com::Message;
using quorva::io::net::TCPSocket;
using quorva::test::connectOverLoopback;
using quorva::test::peerClosed;
using quorva::test::probe;
using quorva::test::readExactly;
using quorva::test::sendRaw;
using Bytes = std::vector<std::uint8_t>;

TEST(ComWireTest, RequestWithoutBodyIsItsIdentifierAndNothingElse)
{
    TCPSocket peer;
    Com client(false);
    connectOverLoopback(peer, client);
    client.send(probe("TestConnection", Message::Request));
    // Closing right after the send puts the end of the stream directly behind the four bytes,
    // which lets the peer see that nothing followed them.
    client.close();
    EXPECT_EQ(readExactly(peer, 4), (Bytes{0xd0, 0x48, 0x0f, 0x04}));
    EXPECT_TRUE(peerClosed(peer));
}

TEST(ComWireTest, NotificationIsIdentifierThenBody)
{
    TCPSocket peer;
    Com server(true);
    connectOverLoopback(server, peer);
    server.send(probe("Stream", Message::Notification, [](auto& writer) {
        writer.writeBool(true);
        writer.writeBool(false);
        writer.writeBool(true);
        writer.writeBool(false);
        writer.writeInt32(0x01020304);
    }));
    // Four identifier bytes, one byte for each bool and the integer lowest byte first, 0x01020304
    // as 04 03 02 01: 4 + 4 + 4 = 12.
    EXPECT_EQ(readExactly(peer, 12),
              (Bytes{0x60, 0x38, 0x0d, 0xf3, 0x01, 0x00, 0x01, 0x00, 0x04, 0x03, 0x02, 0x01}));
}

TEST(ComWireTest, ClientRequestWaitsForTheAnswerUnderTheSameIdentifier)
{
    TCPSocket peer;
    Com client(false);
    connectOverLoopback(peer, client);
    std::atomic<std::int32_t> answer{0};
    client.registerMessage(probe("GetCameraConfig", Message::RequestWithResponse, {},
                                 [&](auto& reader) { answer = reader.readInt32(); }));
    quorva::test::ReceiveLoop loop(client);

    std::future<void> sent = std::async(std::launch::async, [&] {
        client.send(probe("GetCameraConfig", Message::RequestWithResponse));
    });
    EXPECT_EQ(readExactly(peer, 4), (Bytes{0x83, 0xd6, 0x2d, 0x77}));
    sendRaw(peer, {0x83, 0xd6, 0x2d, 0x77, 0x2a, 0x00, 0x00, 0x00});
    quorva::test::await(sent);
    EXPECT_EQ(answer.load(), 42);
}

TEST(ComWireTest, ServerAnswersARequestWithThePrototypesBody)
{
    TCPSocket peer;
    Com server(true);
    connectOverLoopback(server, peer);
    bool requestRead = false;
    server.registerMessage(probe(
        "GetCameraConfig", Message::RequestWithResponse,
        [](auto& writer) {
            writer.writeString("Still");
            writer.writeBool(true);
        },
        [&](auto& /*reader*/) { requestRead = true; }));

    sendRaw(peer, {0x83, 0xd6, 0x2d, 0x77});
    // One receive() both runs the reader and writes the answer, so no loop is needed.
    server.receive();
    EXPECT_TRUE(requestRead);
    // The string is a 4-byte length and its characters without a terminator, so the answer is 4 +
    // 4 + 5 + 1 = 14 bytes.
    EXPECT_EQ(readExactly(peer, 14), (Bytes{0x83, 0xd6, 0x2d, 0x77, 0x05, 0x00, 0x00, 0x00, 'S',
                                            't', 'i', 'l', 'l', 0x01}));
}

TEST(ComWireTest, HelloRecordIsSixLittleEndianValues)
{
    TCPSocket peer;
    Com server(true);
    connectOverLoopback(server, peer);
    server.sendHello(640, 480);
    // Six values of 4 bytes fill the 24, with no message identifier in front. The last two are the
    // arguments: 640 is 0x280 and 480 is 0x1e0.
    EXPECT_EQ(readExactly(peer, 24),
              (Bytes{0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x7b, 0xdf, 0x32, 0x01, 0x80, 0x02, 0x00, 0x00, 0xe0, 0x01, 0x00, 0x00}));
}

} // namespace
