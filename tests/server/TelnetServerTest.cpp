/*
 * Drives a real TelnetServer over loopback TCP and compares its replies byte for byte. Requests go
 * in through a WireClient, while results are handed straight to onEvent, so the test decides when
 * a frame exists. A frame delivered beforehand serves the next result request, and without an
 * unused one the request waits. The template database and the running flag are shared with the
 * server, and tests change them between requests to steer the answers.
 */
#include "server/TelnetServer.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/WireClient.h"
#include "vision/database/Database.h"
#include "vision/database/Matchings.h"
#include "vision/database/Template.h"

namespace {

using quorva::com::server::TelnetConfig;
using quorva::com::server::TelnetServer;
using quorva::test::Millis;
using quorva::test::WireClient;

// The explicit length keeps the NULs in the four-byte tail. Expected sizes are therefore text plus
// 4, for example 27 + 4 = 31 for the IMAGE success line.
std::string reply(const std::string& piece)
{
    return piece + std::string("\0\r\n\0", 4);
}

const std::string Greeting = "20 no authentication required.\r\n";

// A text command server on a free loopback port, fed with frames by the test.
class TelnetServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quorva::database::Template t;
        t.ID = 4;
        // Heights and angles are fixed point with 32768 per unit, so 102944 / 2 = 51472 is 1.5708
        // rad, which a reply prints as 90.00 degrees.
        t.Height = 32768 / 2;        // 0.5
        t.GripRotation = 102944 / 2; // pi/2
        m_database.setTemplates(std::span<const quorva::database::Template>(&t, 1));
        startServer(0);
    }

    // Some tests have already stopped the server, so stop() has to accept a second call.
    void TearDown() override { m_server->stop(); }

    // Can be called again after SetUp: the old server is stopped before it is replaced, and m_port
    // changes, so clients must connect afterwards.
    void startServer(std::uint32_t timeout)
    {
        if (m_server) {
            m_server->stop();
        }
        m_server = std::make_unique<TelnetServer>(m_database, [this] { return m_running.load(); });
        TelnetConfig config;
        config.Port = quorva::test::freeTcpPort();
        config.Timeout = timeout;
        m_port = config.Port;
        m_server->setConfig(config);
        m_server->start();
    }

    // The event only points at the local matchings, so the server has to take what it needs before
    // onEvent returns. The list must fit the Matching array.
    void frame(std::vector<quorva::database::Matching> objects)
    {
        quorva::database::Matchings matchings;
        matchings.count = static_cast<std::int16_t>(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            matchings.Matching[i] = objects[i];
        }
        quorva::breakup::FrameProcessedEvent event;
        event.matchings = &matchings;
        m_server->onEvent(event);
    }

    // Connects and reads the greeting.
    std::unique_ptr<WireClient> connect()
    {
        auto client = std::make_unique<WireClient>(m_port);
        EXPECT_TRUE(client->connected());
        EXPECT_EQ(client->receive(Greeting.size()), Greeting);
        return client;
    }

    // Positions have 2097152 per unit and the rotation 32768 per radian. An id of -1 stands for an
    // object without a template.
    static quorva::database::Matching object(std::int16_t id, std::int32_t x, std::int32_t y,
                                             std::int32_t rotation)
    {
        quorva::database::Matching m;
        m.TemplateID = id;
        m.PositionX = x;
        m.PositionY = y;
        m.Rotation = rotation;
        return m;
    }

    // The database and the flag are declared before m_server so that they outlive it: the server
    // is built on the one and its callback reads the other.
    quorva::database::Database m_database;
    std::atomic<bool> m_running{true};
    std::unique_ptr<TelnetServer> m_server;
    std::uint16_t m_port = 0;
};

TEST_F(TelnetServerTest, RobotControllerSession)
{
    auto client = connect();
    client->send("VERSION\r\n");
    // Three texts with a NUL after each, then CR, LF and NUL, make 78 bytes.
    EXPECT_EQ(client->receive(7 + 1 + 20 + 1 + 45 + 1 + 3),
              std::string("Quorva \0"
                          "1.7.0 Build 20111227\0"
                          " - Mirsk compatibility string: \"Version: 3.5\"\0\r\n\0",
                          78));
    client->send("IMAGE\r\n");
    EXPECT_EQ(client->receive(31), reply("1 OK: operation successful."));
    // The callback now returns false, which turns the same command into an error. The bare LF also
    // checks that the CR is optional.
    m_running = false;
    client->send("IMAGE\n");
    EXPECT_EQ(client->receive(32), reply("-10 ERROR: camera not ready."));
    m_running = true;

    frame({object(4, 2097152, -2097152, 51472), object(-1, 0, 0, 0)});
    client->send("RV Objects\r\n");
    EXPECT_EQ(client->receive(5), reply("2"));
    frame({object(4, 2097152, -2097152, 51472), object(-1, 0, 0, 0)});
    const std::string o1 = "4, 90.00, 0.50, (1.00, -1.00, 0, 90.00, 0, 0)";
    client->send("RV O1\r\n");
    EXPECT_EQ(client->receive(o1.size() + 4), reply(o1));
    // With a single object in the frame, O2 lies past the end and yields the fixed -1 line.
    frame({object(4, 0, 0, 0)});
    const std::string outOfRange = "-1, 0.0, 0.0, (0, 0, 0, 0, 0, 0)";
    client->send("RV O2\r\n");
    EXPECT_EQ(client->receive(outOfRange.size() + 4), reply(outOfRange));

    client->send("bogus\r\n");
    const std::string parseError = "0 ERROR: parse error, or command unknown.";
    EXPECT_EQ(client->receive(parseError.size() + 4), reply(parseError));

    frame({object(4, 2097152 / 2, 0, 0), object(-1, 0, 2097152, 0)});
    client->send("RDO \"RPD\"\r\n");
    // 30 header bytes, ten doubles and three closing bytes. The 98 at offset 8 equals the span
    // from offset 12 to the end of the doubles at 110.
    const auto block = client->receive(30 + 80 + 3);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->substr(0, 6), "RDORPD");
    EXPECT_EQ(quorva::test::readLe32(*block, 8), 98);
    EXPECT_EQ(static_cast<unsigned char>((*block)[12]), 2);
    double values[10];
    // Offset 30 is not aligned for a double, hence the copy. Each object takes five doubles, so
    // the second one's Y and id are at 5 + 1 = 6 and 5 + 3 = 8.
    std::memcpy(values, block->data() + 30, sizeof values);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[3], 4.0);
    EXPECT_EQ(values[6], 1.0);
    EXPECT_EQ(values[8], -1.0);
    EXPECT_EQ(block->substr(110), std::string("\r\n\0", 3));

    client->send("EXIT\r\n");
    EXPECT_TRUE(client->waitForClose());

    // The next controller is served, and "quit" ends its session as well.
    auto second = connect();
    second->send("quit\n");
    EXPECT_TRUE(second->waitForClose());
}

TEST_F(TelnetServerTest, EachResultRequestWaitsForANewFrame)
{
    auto client = connect();
    frame({object(-1, 0, 0, 0)});
    client->send("RV Objects\r\n");
    EXPECT_EQ(client->receive(5), reply("1"));
    client->send("RV Objects\r\n");
    // No frame since the last request: nothing comes until one is processed.
    EXPECT_EQ(client->receiveFor(Millis(300)), "");
    // Three objects instead of one show that the late reply comes from this frame.
    frame({object(-1, 0, 0, 0), object(-1, 0, 0, 0), object(-1, 0, 0, 0)});
    EXPECT_EQ(client->receive(5), reply("3"));
}

TEST_F(TelnetServerTest, RemovedTemplateReportsZeros)
{
    auto client = connect();
    frame({object(4, 0, 0, 0)});
    // Removed between frame and request: the reply keeps id 4 from the frame, but the template's
    // values must come out as zeros.
    m_database.setTemplates({});
    client->send("RV O1\r\n");
    const std::string piece = "4, 0.00, 0.00, (0.00, 0.00, 0, 0.00, 0, 0)";
    EXPECT_EQ(client->receive(piece.size() + 4), reply(piece));
}

TEST_F(TelnetServerTest, HostileLinesAreAnsweredWithoutCrash)
{
    auto client = connect();
    const std::string parseError = reply("0 ERROR: parse error, or command unknown.");
    // The third line needs its length of 10 to keep the embedded NUL. Each line must give exactly
    // one reply, or the later comparisons would be shifted.
    const std::vector<std::string> lines = {
        "\r\n",
        std::string(5000, 'Z') + "\r\n",
        std::string("VER\0SION\r\n", 10),
        "\xc3\xa4\xc3\xb6\xff\xfe\r\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.size());
        ASSERT_TRUE(client->send(line));
        EXPECT_EQ(client->receive(parseError.size()), parseError);
    }
    // With a frame ready, an accepted request would get data at once; the missing object number
    // must give the parse error instead.
    frame({});
    client->send("RV O\r\n");
    EXPECT_EQ(client->receive(parseError.size()), parseError);
    // Still in step: the next request gets its own reply.
    client->send("IMAGE\r\n");
    EXPECT_EQ(client->receive(31), reply("1 OK: operation successful."));
}

TEST_F(TelnetServerTest, IdleControllerIsDisconnected)
{
    startServer(1);
    auto client = connect();
    EXPECT_TRUE(client->waitForClose(Millis(10000)));
    auto next = connect();
    EXPECT_TRUE(next->connected());
}

TEST_F(TelnetServerTest, StopEndsAWaitingRequestAndTheConnection)
{
    auto client = connect();
    client->send("RV Objects\r\n");
    // Gives the server time to start waiting for a frame, so that stop() has to interrupt that
    // wait.
    std::this_thread::sleep_for(Millis(100));
    m_server->stop();
    EXPECT_TRUE(client->waitForClose(Millis(5000)));
}

TEST_F(TelnetServerTest, ControllerThatLeavesWhileWaitingIsNoticed)
{
    {
        auto client = connect();
        client->send("RV Objects\r\n");
        // After this pause the scope ends and closes the connection with the request still
        // pending.
        std::this_thread::sleep_for(Millis(100));
    }
    // Without any frame the server must be free for the next controller.
    auto next = connect();
    next->send("IMAGE\r\n");
    EXPECT_EQ(next->receive(31), reply("1 OK: operation successful."));
}

TEST_F(TelnetServerTest, ResultRequestWithoutFramesIsAnsweredInTheEnd)
{
    // A camera that delivers nothing must not hold the controller for ever.
    auto client = connect();
    client->send("RV Objects\r\n");
    // The extra 10 seconds only absorb delays on top of the server's own limit.
    EXPECT_EQ(client->receive(32, Millis(TelnetServer::ResultWaitLimitMillis + 10000)),
              reply("-10 ERROR: camera not ready."));
    client->send("IMAGE\r\n");
    EXPECT_EQ(client->receive(31), reply("1 OK: operation successful."));
}

TEST_F(TelnetServerTest, StopWithoutControllerReturns)
{
    m_server->stop();
    SUCCEED();
}

} // namespace
