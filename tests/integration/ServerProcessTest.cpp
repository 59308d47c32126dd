// Tests of the real quorva_server program, headless, on its fixed ports (run in a network
// namespace of their own by run-in-netns.sh).

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/integration/ServerProcess.h"
#include "tests/server/ServerHarness.h"
#include "tests/server/WireClient.h"

namespace {

using quorva::test::ChannelClient;
using quorva::test::le32;
using quorva::test::Millis;
using quorva::test::ServerProcess;
using quorva::test::WireClient;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = quorva::test::freshFolder(
            std::string("process_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::unique_ptr<ServerProcess> launch()
    {
        auto process = std::make_unique<ServerProcess>(QUORVA_SERVER_PROGRAM, m_dir);
        EXPECT_TRUE(process->started());
        return process;
    }

    std::filesystem::path m_dir;
};

TEST_F(ServerProcessTest, StartsServesAndEndsCleanlyOnSigterm)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("Server (INFO): Starting Quorva Server..."));
    ASSERT_TRUE(server->waitForOutput("Quorva Server 1.7.0 Build 20111227 started."));

    ChannelClient client(7453);
    ASSERT_TRUE(client.connected());
    const auto hello = client.hello();
    ASSERT_TRUE(hello);
    EXPECT_EQ(quorva::test::readLe32(*hello, 0), 1);
    EXPECT_EQ(quorva::test::readLe32(*hello, 16), 640);
    EXPECT_EQ(quorva::test::readLe32(*hello, 20), 480);
    EXPECT_TRUE(client.waitFor("Stream"));

    WireClient robot(9999);
    ASSERT_TRUE(robot.connected());
    EXPECT_EQ(robot.receive(32), std::string("20 no authentication required.\r\n"));

    ChannelClient tool(7454);
    ASSERT_TRUE(tool.connected());
    EXPECT_TRUE(tool.hello());

    server->signal(SIGTERM);
    const auto status = server->waitForExit();
    ASSERT_TRUE(status) << server->output();
    EXPECT_EQ(*status, 0);
    EXPECT_NE(readFile(m_dir / "config.xml").find("<Quorva>"), std::string::npos);
    EXPECT_NE(server->output().find("Quorva Server stopped."), std::string::npos);
}

TEST_F(ServerProcessTest, SigintWithoutClientSavesAndExits)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("started."));
    server->signal(SIGINT);
    const auto status = server->waitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "config.xml"));
}

TEST_F(ServerProcessTest, ConfigurationOfOneRunIsReadByTheNext)
{
    {
        auto first = launch();
        ASSERT_TRUE(first->waitForOutput("started."));
        ChannelClient client(7453);
        ASSERT_TRUE(client.hello());
        client.send("SetBreakupConfig", std::string("\x01", 1) + le32(10737418));
        client.send("SyncConfig");
        ASSERT_TRUE(first->waitForOutput("Config saved."));
        first->signal(SIGTERM);
        ASSERT_EQ(first->waitForExit(), 0);
    }
    auto second = launch();
    ASSERT_TRUE(second->waitForOutput("Config loaded."));
    ChannelClient client(7453);
    ASSERT_TRUE(client.hello());
    client.send("GetBreakupConfig");
    ASSERT_TRUE(client.waitFor("GetBreakupConfig"));
    EXPECT_EQ(client.bytes(5), std::string("\x01", 1) + le32(10737418));
    second->signal(SIGTERM);
    EXPECT_EQ(second->waitForExit(), 0);
}

TEST_F(ServerProcessTest, DamagedConfigurationIsKeptAside)
{
    {
        std::ofstream out(m_dir / "config.xml");
        out << "<Data><Quorva><Server>";
    }
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("Using default configuration."));
    server->signal(SIGTERM);
    ASSERT_EQ(server->waitForExit(), 0);
    EXPECT_EQ(readFile(m_dir / "config.xml.bad"), "<Data><Quorva><Server>");
    EXPECT_NE(readFile(m_dir / "config.xml").find("<Quorva>"), std::string::npos);
}

TEST_F(ServerProcessTest, HeadlessStartFailureExitsNonZero)
{
    // Another program holds the UDP sender's local port.
    const int blocker = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(7756);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto server = launch();
    const auto status = server->waitForExit();
    ::close(blocker);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(server->errors().find("Error: Binding socket failed."), std::string::npos)
        << server->errors();
}

TEST_F(ServerProcessTest, ServerShutdownThenSigtermExits)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("started."));
    {
        ChannelClient client(7453);
        ASSERT_TRUE(client.hello());
        client.send("ServerShutdown");
        ASSERT_TRUE(server->waitForOutput("Quorva Server stopped."));
    }
    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

// A client streams every part at full rate: one thread reads the Streams while another sends
// configuration changes over the same connection (the channel serves one client). The server
// keeps serving and its memory stays flat.
TEST_F(ServerProcessTest, LoadOfFullStreamingAndConfigurationChanges)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("started."));
    ChannelClient client(7453);
    ASSERT_TRUE(client.hello());
    client.send("ConfigStreaming", std::string("\x01\x01\x01\x01", 4));

    std::atomic<bool> running{true};
    std::atomic<int> streams{0};
    std::atomic<bool> readerFailed{false};
    std::thread reader([&] {
        while (running) {
            const auto id = client.nextId(Millis(5000));
            if (!id || *id != quorva::test::messageId("Stream") || !client.readStreamBody()) {
                readerFailed = running.load();
                return;
            }
            ++streams;
        }
    });
    std::thread changer([&] {
        bool enabled = false;
        while (running) {
            enabled = !enabled;
            std::string breakup(1, enabled ? '\x01' : '\x00');
            breakup += le32(10737418);
            client.send("SetBreakupConfig", breakup);
            client.send("TestConnection");
            std::this_thread::sleep_for(Millis(20));
        }
    });
    const auto until = [&](int count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (streams < count && !readerFailed && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(Millis(50));
        }
    };
    until(10);
    const long warm = server->residentKb();
    until(60);
    const long later = server->residentKb();
    running = false;
    changer.join();
    reader.join();
    EXPECT_FALSE(readerFailed);
    EXPECT_GE(streams.load(), 60);
#ifndef __SANITIZE_ADDRESS__
    // A leak of one image per frame would add well over 15 MB in 50 frames. (AddressSanitizer
    // keeps freed memory in quarantine, so there only its leak check at exit counts.)
    EXPECT_LT(later - warm, 8 * 1024) << "warm " << warm << " kB, later " << later << " kB";
#else
    static_cast<void>(warm);
    static_cast<void>(later);
#endif

    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

} // namespace
