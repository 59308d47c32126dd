/*
 * Checks how the buffered stream templates cut data into blocks, using a scripted object in place
 * of a real socket. ScriptedSocket derives from both templates with itself as the argument, so
 * their read, write and flush end in its send, waitReadable and tryReceive. A test fills packets,
 * runs stream calls, then compares the recorded sends, receive sizes and poll counts. Output
 * leaves in blocks of at most 1024 bytes, the last one on flush; input is received first and
 * polled for only when nothing is waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <numeric>
#include <vector>

#include "vision/io/net/SocketException.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/stream/InputStream.h"
#include "vision/io/stream/OutputStream.h"

namespace {

using quorva::io::net::SocketException;

// Socket stand-in: records every send and serves scripted receives, so the streams' block
// boundaries can be checked exactly.
class ScriptedSocket : public quorva::io::stream::InputStream<ScriptedSocket>,
                       public quorva::io::stream::OutputStream<ScriptedSocket> {
public:
    // Copies the bytes, so each entry in sends keeps its own content and length even when the
    // caller reuses its buffer. One entry stands for one call, which is what lets the tests see
    // block boundaries.
    void send(const void* data, std::size_t length)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        sends.emplace_back(bytes, bytes + length);
    }

    // Must differ from 0, because a receive of 0 bytes means that the peer has closed.
    static constexpr std::int32_t WouldBlock = -1;

    // A script entry is one packet; an empty packet is the peer closing. Each poll without a
    // packet pending counts as an idle wait.
    bool waitReadable(std::int32_t /*millis*/)
    {
        ++polls;
        if (packets.empty()) {
            ++idleWaits;
            // Turns an endless wait into a failure: the counter is raised first, so the first 100
            // idle polls return false and the 101st throws.
            if (idleWaits > 100) {
                throw SocketException("Script ran dry.");
            }
            return false;
        }
        return true;
    }

    // Serves at most one packet per call. A packet longer than the buffer stays at the front with
    // its remainder: 1500 bytes read through a 1024-byte buffer come out as 1024, then 476. An
    // empty packet returns 0 once and is removed, after which the script looks idle again.
    std::int32_t tryReceive(void* buffer, std::int32_t length)
    {
        if (packets.empty()) {
            return WouldBlock;
        }
        std::vector<std::uint8_t>& packet = packets.front();
        const std::size_t part = std::min(packet.size(), static_cast<std::size_t>(length));
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (part > 0) {
            std::memcpy(buffer, packet.data(), part);
        }
        // The 0 of a closing packet is recorded here too, while a WouldBlock result is not.
        receiveSizes.push_back(part);
        packet.erase(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(part));
        if (packet.empty()) {
            packets.pop_front();
        }
        return static_cast<std::int32_t>(part);
    }

    std::vector<std::vector<std::uint8_t>> sends;
    std::deque<std::vector<std::uint8_t>> packets;
    std::vector<std::size_t> receiveSizes;
    // Counts only the polls that found no packet; polls counts all of them.
    int idleWaits = 0;
    int polls = 0;
};

// Values wrap after 255, so byte i holds i modulo 256 and a lost or shifted byte shows up in a
// comparison.
std::vector<std::uint8_t> counting(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST(OutputStreamTest, OnlyFullBuffersLeaveWhileWriting)
{
    struct Row {
        std::size_t length;
        std::vector<std::size_t> sentWhileWriting;
        std::size_t sentByFlush;
    };
    const Row rows[] = {
        {0, {}, 0},
        {1, {}, 1},
        {1023, {}, 1023},
        {1024, {}, 1024}, // a block that fills the buffer exactly waits for the flush
        {1025, {1024}, 1},
        {3000, {1024, 1024}, 952},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        ScriptedSocket socket;
        const std::vector<std::uint8_t> data = counting(row.length);
        socket.write(data.data(), data.size());
        std::vector<std::size_t> sizes;
        for (const auto& s : socket.sends) {
            sizes.push_back(s.size());
        }
        EXPECT_EQ(sizes, row.sentWhileWriting);
        socket.flush();
        // A flush with nothing buffered must not send an empty block, hence no extra send for
        // length 0. For 3000 bytes the count is two full blocks plus one of 952.
        const std::size_t expectedSends = row.sentWhileWriting.size() + (row.sentByFlush ? 1 : 0);
        ASSERT_EQ(socket.sends.size(), expectedSends);
        if (row.sentByFlush) {
            EXPECT_EQ(socket.sends.back().size(), row.sentByFlush);
        }
        // Joining the blocks proves that their content and order are right, which the sizes alone
        // would not show.
        std::vector<std::uint8_t> joined;
        for (const auto& s : socket.sends) {
            joined.insert(joined.end(), s.begin(), s.end());
        }
        EXPECT_EQ(joined, data);
    }
}

TEST(OutputStreamTest, ManySmallWritesFillWholeBlocks)
{
    ScriptedSocket socket;
    quorva::io::serialization::BinaryWriter writer(socket);
    for (std::int32_t i = 0; i < 300; ++i) { // 1200 bytes
        writer.writeInt32(i);
    }
    // 300 values of 4 bytes make 1200: one block of 1024 leaves during the writes and 176 wait for
    // the flush. Value 256 begins at byte 256 * 4 = 1024, the start of the second block, and its
    // low byte 0x00 comes first.
    ASSERT_EQ(socket.sends.size(), 1U);
    EXPECT_EQ(socket.sends[0].size(), 1024U);
    socket.flush();
    ASSERT_EQ(socket.sends.size(), 2U);
    EXPECT_EQ(socket.sends[1].size(), 176U);
    EXPECT_EQ(socket.sends[1][0], 0x00); // int32 256 starts the second block
    EXPECT_EQ(socket.sends[1][1], 0x01);
}

TEST(OutputStreamTest, DiscardDropsBufferedBytes)
{
    ScriptedSocket socket;
    const std::uint8_t bytes[3] = {1, 2, 3};
    socket.write(bytes, 3);
    // The later flush finds an empty buffer, so nothing reaches send.
    socket.discardOutput();
    socket.flush();
    EXPECT_TRUE(socket.sends.empty());
}

TEST(InputStreamTest, ValueSplitOverPacketsArrivesWhole)
{
    ScriptedSocket socket;
    // The bytes arrive lowest first, so 78 56 34 12 reads as 0x12345678 although the packet border
    // falls in the middle.
    socket.packets = {{0x78, 0x56}, {0x34, 0x12}};
    quorva::io::serialization::BinaryReader reader(socket);
    EXPECT_EQ(reader.readInt32(), 0x12345678);
    EXPECT_EQ(socket.receiveSizes, (std::vector<std::size_t>{2, 2}));
}

TEST(InputStreamTest, LargeReadIsServedInReceivesOfAtMostOneBuffer)
{
    ScriptedSocket socket;
    const std::vector<std::uint8_t> data = counting(3000);
    socket.packets = {data};
    std::vector<std::uint8_t> out(3000);
    socket.read(out.data(), out.size());
    EXPECT_EQ(out, data);
    EXPECT_EQ(socket.receiveSizes, (std::vector<std::size_t>{1024, 1024, 952}));
}

TEST(InputStreamTest, InputAlreadyWaitingIsTakenWithoutPolling)
{
    ScriptedSocket socket;
    const std::vector<std::uint8_t> data = counting(5000);
    socket.packets = {std::vector<std::uint8_t>(data.begin(), data.begin() + 1500),
                      std::vector<std::uint8_t>(data.begin() + 1500, data.end())};
    std::vector<std::uint8_t> out(data.size());
    socket.read(out.data(), out.size());
    EXPECT_EQ(out, data);
    EXPECT_EQ(socket.polls, 0);
    // One receive never spans two packets: 1500 gives 1024 + 476, and the remaining 3500 give
    // three times 1024 + 428.
    EXPECT_EQ(socket.receiveSizes, (std::vector<std::size_t>{1024, 476, 1024, 1024, 1024, 428}));

    // Once nothing waits, the socket is polled before the next receive.
    std::uint8_t byte = 0;
    EXPECT_THROW(socket.read(&byte, 1), SocketException);
    EXPECT_GT(socket.polls, 0);
}

TEST(InputStreamTest, BufferedBytesServeLaterReadsWithoutReceiving)
{
    ScriptedSocket socket;
    socket.packets = {{1, 2, 3, 4, 5, 6}};
    std::uint8_t first[2];
    socket.read(first, 2);
    // The first read asked for 2 bytes but received the whole packet of 6, leaving 4 for the next
    // read.
    EXPECT_EQ(socket.bufferedInput(), 4U);
    std::uint8_t rest[4];
    socket.read(rest, 4);
    EXPECT_EQ(rest[3], 6);
    EXPECT_EQ(socket.receiveSizes.size(), 1U);
}

TEST(InputStreamTest, IdleConnectionIsPolledUntilDataComes)
{
    ScriptedSocket socket;
    // No packet at first: the reader polls; the script throws after 100 idle polls, so a reader
    // that gave up or spun without polling would show here.
    std::uint8_t byte = 0;
    EXPECT_THROW(socket.read(&byte, 1), SocketException);
    // The 101st idle poll is the one that throws, so this count shows that the reader polled
    // before every retry.
    EXPECT_EQ(socket.idleWaits, 101);
}

TEST(InputStreamTest, ClosedPeerEndsTheReadInsteadOfLookingIdle)
{
    ScriptedSocket socket;
    // Two of the four bytes wanted arrive, then the empty packet reports the close.
    socket.packets = {{0xAA, 0xBB}, {}};
    std::uint8_t bytes[4];
    try {
        socket.read(bytes, 4);
        FAIL() << "read past a closed peer returned";
    } catch (const SocketException& e) {
        EXPECT_STREQ(e.what(), "Connection closed by peer.");
    }
    // Zero idle waits shows that the close was recognised from the 0-byte receive, not treated as
    // a pause to be polled through.
    EXPECT_EQ(socket.idleWaits, 0);
}

} // namespace
