// The camera server and its test-tool server under load from every thread at once: log
// streaming on both channels, configuration changes, override images and stop, with peers that
// stop reading. Each test has a watchdog, so a deadlock fails the test instead of hanging it.

#include "server/Server.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/ServerHarness.h"
#include "vision/logging/Logging.h"

namespace {

using quorva::com::server::Server;
using quorva::test::ChannelClient;
using quorva::test::le16;
using quorva::test::le32;
using quorva::test::Millis;

// Aborts the test program when it is not dismissed within the limit.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
              const auto end = std::chrono::steady_clock::now() + limit;
              while (!m_done && std::chrono::steady_clock::now() < end) {
                  std::this_thread::sleep_for(Millis(50));
              }
              if (!m_done) {
                  std::fprintf(stderr, "watchdog: the server hangs\n");
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

template <typename Predicate> bool eventually(Predicate predicate, Millis deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (predicate()) {
            return true;
        }
        std::this_thread::sleep_for(Millis(20));
    }
    return predicate();
}

// Image body of a black 640 x 480 image with a white square at x0, y0.
std::string squareImage(int x0, int y0)
{
    const int width = 640;
    const int height = 480;
    std::string body(3, '\0');
    body[0] = 1;
    body += le16(width).substr(0, 2) + le16(height).substr(0, 2) + le32(width * height);
    std::string pixels(static_cast<std::size_t>(width * height), '\0');
    for (int y = y0; y < y0 + 60; ++y) {
        for (int x = x0; x < x0 + 60; ++x) {
            pixels[static_cast<std::size_t>(y * width + x)] = static_cast<char>(255);
        }
    }
    return body + pixels;
}

// Reads everything a channel sends until told to stop or the server closes the connection.
class Drain {
public:
    explicit Drain(ChannelClient& client)
        : m_thread([this, &client] {
              while (!m_stop) {
                  if (client.wire().receiveFor(Millis(50)).empty()) {
                      std::this_thread::sleep_for(Millis(10));
                  }
              }
          })
    {
    }
    ~Drain()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Reads over the answer of ConfigLogging: echo flag, then each logger's name, index and entries.
bool skipLoggingState(ChannelClient& peer)
{
    using quorva::test::readLe32;
    const auto head = peer.bytes(1 + 4);
    if (!head) {
        return false;
    }
    const std::int32_t loggers = readLe32(*head, 1);
    for (std::int32_t i = 0; i < loggers; ++i) {
        const auto nameLength = peer.bytes(4);
        if (!nameLength || !peer.bytes(static_cast<std::size_t>(readLe32(*nameLength, 0)) + 4)) {
            return false;
        }
        const auto entries = peer.bytes(4);
        if (!entries) {
            return false;
        }
        for (std::int32_t k = 0; k < readLe32(*entries, 0); ++k) {
            const auto stamp = peer.bytes(29 + 4 + 4);
            if (!stamp) {
                return false;
            }
            const std::int32_t length = readLe32(*stamp, 33);
            if (length > 0 && !peer.bytes(static_cast<std::size_t>(length))) {
                return false;
            }
        }
    }
    return true;
}

class ServerConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = quorva::test::freshFolder(
            std::string("concurrency_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_options = quorva::test::freeOptions(m_dir);
        // Thousands of entries are logged; the terminal need not see them.
        m_echo = quorva::logging::Logging::singleton().logToConsole();
        quorva::logging::Logging::singleton().setLogToConsole(false);
        m_server = std::make_unique<Server>(m_options);
        m_server->start();
    }

    void TearDown() override
    {
        m_server.reset();
        quorva::logging::Logging::singleton().setLogToConsole(m_echo);
        std::filesystem::remove_all(m_dir);
    }

    // A peer of the channel on port that has read the hello record and switched log streaming on.
    std::unique_ptr<ChannelClient> logStreamingPeer(std::uint16_t port)
    {
        auto peer = std::make_unique<ChannelClient>(port);
        EXPECT_TRUE(peer->connected());
        EXPECT_TRUE(peer->hello());
        EXPECT_TRUE(peer->send("ConfigLogging", std::string("\x01", 1)));
        EXPECT_TRUE(peer->waitFor("ConfigLogging"));
        EXPECT_TRUE(skipLoggingState(*peer));
        return peer;
    }

    std::filesystem::path m_dir;
    quorva::com::server::ServerOptions m_options;
    std::unique_ptr<Server> m_server;
    bool m_echo = true;
};

// Both peers stop reading while two threads log long entries, one on the camera server's
// logger, one on the test-tool server's. Each failed push must leave the thread that logged free
// of the other logger: a warning about it logged on that thread would need the other thread's
// logger while that one waits for this one's.
TEST_F(ServerConcurrencyTest, PeersThatStopReadingWhileBothServersLogNeverDeadlock)
{
    Watchdog watchdog(std::chrono::seconds(150));
    auto& logging = quorva::logging::Logging::singleton();
    const std::string text(4 * 1024, 'x');
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto configClient = logStreamingPeer(m_options.configPort);
        auto testTool = logStreamingPeer(m_options.tirselPort);
        ASSERT_TRUE(eventually([&] { return m_server->isConnected(); }, Millis(10000)));
        ASSERT_TRUE(
            eventually([&] { return m_server->tirselServer().isConnected(); }, Millis(10000)));
        configClient->wire().shrinkReceiveBuffer();
        testTool->wire().shrinkReceiveBuffer();

        std::atomic<bool> go{true};
        std::vector<std::thread> writers;
        for (const char* name : {"Server", "Tirsel Server"}) {
            writers.emplace_back([&logging, &go, &text, name] {
                auto& logger = logging.getLogger(name);
                while (go) {
                    logger.fine(text);
                }
            });
        }
        // A peer that reads nothing is dropped after the send time-out.
        const bool bothDropped = eventually(
            [&] { return !m_server->isConnected() && !m_server->tirselServer().isConnected(); },
            Millis(40000));
        go = false;
        for (auto& writer : writers) {
            writer.join();
        }
        ASSERT_TRUE(bothDropped);
    }
    // Still serving.
    ChannelClient next(m_options.configPort);
    EXPECT_TRUE(next.hello());
    EXPECT_TRUE(next.waitFor("Stream"));
}

// Every kind of traffic at once, on every thread the server has, and then stop in the middle of
// it: stop returns, the server's threads end, and nothing waits for a lock in the wrong order.
TEST_F(ServerConcurrencyTest, StopWhileLoggingSettersOverridesAndLogStreamingRun)
{
    Watchdog watchdog(std::chrono::seconds(120));
    auto configClient = logStreamingPeer(m_options.configPort);
    auto testTool = logStreamingPeer(m_options.tirselPort);
    ASSERT_TRUE(eventually([&] { return m_server->isConnected(); }, Millis(10000)));
    configClient->send("ConfigStreaming", std::string("\0\x01\x01\x01", 4));
    testTool->send("ConfigStreaming", std::string("\x01\x01\x01\x01", 4));

    // The configuration client's setters and log switch arrive on the server thread, while the
    // test tool's images and queries arrive on the test-tool server's.
    std::atomic<bool> go{true};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        bool on = false;
        while (go) {
            on = !on;
            std::string breakup(1, on ? '\x01' : '\x00');
            breakup += le32(10737418);
            configClient->send("SetBreakupConfig", breakup);
            configClient->send("ConfigLogging", std::string(1, on ? '\x01' : '\x00'));
            configClient->send("SyncConfig");
            configClient->send("TestConnection");
            std::this_thread::sleep_for(Millis(5));
        }
    });
    threads.emplace_back([&] {
        int i = 0;
        while (go) {
            testTool->send("SetCameraSource", squareImage(100 + (i % 5) * 50, 100));
            testTool->send("GetCamImgOverridden");
            if (++i % 4 == 0) {
                testTool->send("UnsetCameraSource");
                testTool->send("ConfigLogging", std::string("\x01", 1));
            }
            std::this_thread::sleep_for(Millis(20));
        }
    });
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&go, t] {
            auto& logger =
                quorva::logging::Logging::singleton().getLogger("Worker " + std::to_string(t));
            while (go) {
                logger.info("working");
                std::this_thread::sleep_for(Millis(1));
            }
        });
    }
    {
        Drain configDrain(*configClient);
        Drain toolDrain(*testTool);
        std::this_thread::sleep_for(Millis(2000));
        m_server->stop();
        EXPECT_TRUE(m_server->isStopped());
        go = false;
        for (auto& thread : threads) {
            thread.join();
        }
    }
    EXPECT_FALSE(m_server->isConnected());
    EXPECT_FALSE(m_server->tirselServer().isConnected());
    EXPECT_TRUE(std::filesystem::exists(m_dir / "config.xml"));
}

} // namespace
