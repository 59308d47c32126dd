// The channel's push queue: a peer that stops reading never holds the pusher, loses its oldest
// frames first and nothing else, and is dropped once it has taken nothing for the send time-out.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/ClientChannel.h"
#include "server/messages/HandlerMessage.h"
#include "tests/server/WireClient.h"
#include "vision/io/com/Message.h"
#include "vision/io/serialization/BinaryWriter.h"

namespace {

using quorva::com::server::ClientChannel;
using quorva::com::server::messages::HandlerMessage;
using quorva::io::com::Message;
using quorva::io::serialization::BinaryWriter;
using quorva::test::Millis;
using quorva::test::WireClient;

constexpr std::int32_t FrameBytes = 512 * 1024;

// A push whose body is its number and a filler of `size` bytes.
std::unique_ptr<Message> numbered(const char* name, std::int32_t number, std::int32_t size)
{
    return std::make_unique<HandlerMessage>(
        name, Message::Request, HandlerMessage::Reader(), [number, size](BinaryWriter& w) {
            w.writeInt32(number);
            w.writeInt32(size);
            const std::vector<std::uint8_t> filler(static_cast<std::size_t>(size), 0x5a);
            w.writeBytes(filler.data(), filler.size());
        });
}

class ClientChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::uint16_t port = quorva::test::freeTcpPort();
        std::thread accepter([&] {
            m_channel.acceptPeer(
                port, [] { return true; }, [] { return 640; }, [] { return 480; });
        });
        m_peer = std::make_unique<WireClient>(port);
        accepter.join();
        ASSERT_TRUE(m_peer->connected());
        ASSERT_TRUE(m_peer->receive(24));
        ASSERT_TRUE(m_channel.isConnected());
    }

    // The pushes that reach the peer, as (identifier, number) pairs, until it has read `last`.
    std::vector<std::pair<std::int32_t, std::int32_t>> readUntil(std::int32_t lastNumber)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> seen;
        for (;;) {
            const auto head = m_peer->receive(12, Millis(10000));
            if (!head) {
                ADD_FAILURE() << "pushes stopped after " << seen.size();
                return seen;
            }
            const std::int32_t id = quorva::test::readLe32(*head, 0);
            const std::int32_t number = quorva::test::readLe32(*head, 4);
            const std::int32_t size = quorva::test::readLe32(*head, 8);
            if (size > 0 && !m_peer->receive(static_cast<std::size_t>(size), Millis(10000))) {
                ADD_FAILURE() << "body of push " << number << " incomplete "
                              << m_channel.takeFailure().value_or("");
                return seen;
            }
            seen.emplace_back(id, number);
            if (number == lastNumber) {
                return seen;
            }
        }
    }

    ClientChannel m_channel;
    std::unique_ptr<WireClient> m_peer;
};

TEST_F(ClientChannelTest, PeerThatStopsReadingLosesItsOldestFramesOnly)
{
    const std::int32_t frameId = quorva::test::messageId("Frame");
    const std::int32_t otherId = quorva::test::messageId("Other");
    constexpr std::int32_t Frames = 40;
    // The peer reads nothing meanwhile: every push returns although the bytes exceed both the
    // socket buffers and the queue's bound many times over.
    m_channel.push(numbered("Other", 0, 16));
    for (std::int32_t i = 1; i <= Frames; ++i) {
        m_channel.push(numbered("Frame", i, FrameBytes), ClientChannel::Kind::Frame);
        if (i == Frames / 2) {
            m_channel.push(numbered("Other", 1000, 16));
        }
    }
    m_channel.push(numbered("Other", 2000, 16));
    EXPECT_LE(m_channel.queuedPushes(), ClientChannel::MaxQueuedPushes);

    const auto seen = readUntil(2000);
    std::vector<std::int32_t> frames;
    std::vector<std::int32_t> others;
    for (const auto& [id, number] : seen) {
        (id == frameId ? frames : others).push_back(number);
        EXPECT_TRUE(id == frameId || id == otherId);
    }
    EXPECT_EQ(others, (std::vector<std::int32_t>{0, 1000, 2000}));
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(frames.size(), static_cast<std::size_t>(Frames));
    EXPECT_EQ(frames.back(), Frames) << "the newest frame is kept";
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_LT(frames[i - 1], frames[i]) << "frames keep their order";
    }
    EXPECT_TRUE(m_channel.isConnected());
    EXPECT_FALSE(m_channel.takeFailure());
}

TEST_F(ClientChannelTest, PeerThatTakesNothingForTheSendTimeOutIsDropped)
{
    // Far more than the socket buffers hold while nobody reads.
    m_channel.push(numbered("Frame", 1, 64 * FrameBytes), ClientChannel::Kind::Frame);
    std::this_thread::sleep_for(Millis(ClientChannel::SendTimeoutMillis + 500));
    m_channel.checkStalled();
    EXPECT_FALSE(m_channel.isConnected());
    const auto failure = m_channel.takeFailure();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("Couldn't send data"), std::string::npos) << *failure;
    // Nothing is queued for a dropped peer, and the peer sees the end of the connection.
    m_channel.push(numbered("Frame", 2, 16), ClientChannel::Kind::Frame);
    EXPECT_EQ(m_channel.queuedPushes(), 0u);
    EXPECT_TRUE(m_peer->waitForClose(Millis(10000)));
}

TEST_F(ClientChannelTest, SlowButSteadyPeerIsKept)
{
    std::thread reader([&] { readUntil(20); });
    for (std::int32_t i = 1; i <= 20; ++i) {
        m_channel.push(numbered("Frame", i, 64 * 1024), ClientChannel::Kind::Frame);
        std::this_thread::sleep_for(Millis(20));
    }
    reader.join();
    m_channel.checkStalled();
    EXPECT_TRUE(m_channel.isConnected());
    EXPECT_FALSE(m_channel.takeFailure());
}

} // namespace
