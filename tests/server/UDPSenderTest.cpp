/*
 * Sends results through a real UDPSender to a receiver on loopback and compares the datagrams that
 * arrive with fixed hex strings. The fixture binds the receiver, then configures and opens the
 * sender, and roundTrip passes one result list through both. A last test uses a sender of its own
 * to check that a bad destination is refused.
 */
#include "server/UDPSender.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/WireClient.h"
#include "vision/io/net/SocketException.h"

namespace {

using quorva::com::server::ObjectResult;
using quorva::com::server::UDPSender;
using quorva::com::server::UDPSenderConfig;
using quorva::test::Millis;
using quorva::test::UdpReceiver;

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A sender bound to a free local port, aimed at a receiver on loopback.
class UDPSenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_receiverPort = quorva::test::freeUdpPort();
        // Bound before anything is sent, since UDP does not keep datagrams for a port that nobody
        // has opened.
        m_receiver = std::make_unique<UdpReceiver>(m_receiverPort);
        ASSERT_TRUE(m_receiver->bound());
        m_sender = std::make_unique<UDPSender>(quorva::test::freeUdpPort());
        UDPSenderConfig config;
        config.AutoDistribute = true;
        config.DestinationPort = m_receiverPort;
        // The configuration has to be in place first, because openSocket already works with the
        // destination.
        m_sender->setConfig(config);
        m_sender->openSocket();
    }

    // An empty list is sent as well and still yields a datagram. When nothing arrives within 5
    // seconds the test is marked failed and the result is an empty string, which the callers'
    // comparisons then reject.
    std::string roundTrip(const std::vector<ObjectResult>& results)
    {
        m_sender->sendResults(results);
        const auto datagram = m_receiver->receive(Millis(5000));
        EXPECT_TRUE(datagram);
        if (!datagram) {
            return {};
        }
        // The receiver's check: all bytes, checksum included, sum to 0xff.
        unsigned sum = 0;
        for (const char c : *datagram) {
            sum += static_cast<unsigned char>(c);
        }
        EXPECT_EQ(sum & 0xffu, 0xffu);
        return *datagram;
    }

    std::uint16_t m_receiverPort = 0;
    std::unique_ptr<UdpReceiver> m_receiver;
    std::unique_ptr<UDPSender> m_sender;
};

TEST_F(UDPSenderTest, GoldenDatagramsOverLoopback)
{
    const std::string header = "51756f7276610107007bdf320101";
    EXPECT_EQ(hex(roundTrip({})), header + "0000" + "eb");

    ObjectResult unmatched;
    unmatched.positionX = 2097152;      // 1.0
    unmatched.positionY = -2097152 / 2; // -0.5
    unmatched.rotation = 32768 / 4;     // 0.25 rad
    // 28 hex digits stand for the 14 zero bytes that end each record.
    const std::string zeros14(28, '0');
    // The id of -1 appears as ffff and 1.0 as 0000803f, low byte first. The bytes before the
    // checksum sum to 2127, low byte 0x4f, so the last byte is 0xb0.
    EXPECT_EQ(hex(roundTrip({unmatched})), header + "0100" + "ffff" + "0000803f" + "000000bf" +
                                               "0000803e" + "00000000" + "00000000" + "00000000" +
                                               zeros14 + "b0");

    ObjectResult matched = unmatched;
    matched.templateId = 2;
    matched.height = 32768 * 2;       // 2.0
    matched.gripRotation = 32768 / 2; // 0.5
    matched.gripHeight = -32768;      // -1.0
    EXPECT_EQ(hex(roundTrip({matched})), header + "0100" + "0200" + "0000803f" + "000000bf" +
                                             "0000803e" + "00000040" + "0000003f" + "000080bf" +
                                             zeros14 + "ee");

    // 25 records fill a datagram: 16 + 25 x 40 + 1 = 1017 bytes, with the count 25 written as
    // 1900.
    const std::string full = roundTrip(std::vector<ObjectResult>(25, matched));
    EXPECT_EQ(full.size(), 1017u);
    EXPECT_EQ(hex(full.substr(14, 2)), "1900");
}

TEST_F(UDPSenderTest, ReceiverMustBeAnAddress)
{
    UDPSender sender(quorva::test::freeUdpPort());
    UDPSenderConfig config;
    config.DestinationAddress = "not an address";
    sender.setConfig(config);
    // The address is rejected when the socket is opened, not in setConfig and not only at the
    // first send.
    EXPECT_THROW(sender.openSocket(), quorva::io::net::SocketException);
}

} // namespace
