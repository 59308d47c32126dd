// Tests of the real quorva_server program, headless, on its fixed ports (run in a network
// namespace of their own by run-in-netns.sh).

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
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
#include "vision/analysis/Polygon.h"
#include "vision/database/Database.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"
#include "vision/util/FixedPoint.h"

namespace {

using quorva::test::ChannelClient;
using quorva::test::le32;
using quorva::test::Millis;
using quorva::test::ServerProcess;
using quorva::test::WireClient;

using Clock = std::chrono::steady_clock;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// One reply line of the text command server, or nothing when it is not complete in time.
std::optional<std::string> readLine(WireClient& robot, Millis deadline)
{
    const auto end = Clock::now() + deadline;
    std::string line;
    while (line.empty() || line.back() != '\n') {
        const auto left = std::chrono::duration_cast<Millis>(end - Clock::now());
        if (left <= Millis(0)) {
            return std::nullopt;
        }
        const auto byte = robot.receive(1, left);
        if (!byte) {
            return std::nullopt;
        }
        line += *byte;
    }
    return line;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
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
    EXPECT_NE(server->errors().find("Error: UDP port 7756 is in use: another server is running"),
              std::string::npos)
        << server->errors();
    EXPECT_FALSE(std::filesystem::exists(m_dir / "config.xml"));
}

// The environment of a terminal without a display.
const ServerProcess::Environment NoDisplay = {{"DISPLAY", std::nullopt},
                                              {"WAYLAND_DISPLAY", std::nullopt},
                                              {"QT_QPA_PLATFORM", std::nullopt}};

// Started from a terminal without a display, or with one that cannot be opened, the program runs
// headless: it serves, echoes its log to the terminal and ends cleanly on SIGTERM.
TEST_F(ServerProcessTest, WithoutAUsableDisplayTheProgramRunsHeadless)
{
    ServerProcess::Environment unreachable = NoDisplay;
    // Nothing listens on this X display's TCP port inside the test's own network.
    unreachable[0].second = "127.0.0.1:4711";
    const std::pair<const char*, ServerProcess::Environment> rows[] = {
        {"no display", NoDisplay},
        {"a display that cannot be opened", unreachable},
    };
    for (const auto& [name, environment] : rows) {
        SCOPED_TRACE(name);
        ServerProcess server(QUORVA_SERVER_PROGRAM, m_dir, environment);
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(server.waitForOutput("Quorva Server 1.7.0 Build 20111227 started."))
            << server.errors();
        ChannelClient client(7453);
        EXPECT_EQ(client.hello().value_or("").size(), 24u);
        server.signal(SIGTERM);
        EXPECT_EQ(server.waitForExit(), 0) << server.errors();
        EXPECT_NE(server.output().find("Quorva Server stopped."), std::string::npos);
        EXPECT_EQ(server.errors().find("Error: "), std::string::npos) << server.errors();
    }
}

// Saves a configuration of the defaults into the folder, as a server that ran there leaves it.
void runOnce(const std::filesystem::path& dir)
{
    ServerProcess server(QUORVA_SERVER_PROGRAM, dir);
    ASSERT_TRUE(server.waitForOutput("started."));
    server.signal(SIGTERM);
    ASSERT_EQ(server.waitForExit(), 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "config.xml"));
}

// A second server started from a terminal while one runs in the same folder ends at once with a
// non-zero exit code; its "Error: " line names the port and the other server, it neither loads
// nor saves config.xml, and the first goes on serving. While the first waits for a client its
// configuration port is the one taken; while it serves one (and listens no more) the UDP
// sender's.
TEST_F(ServerProcessTest, SecondServerExitsNamingThePortAndLeavesTheFolderAlone)
{
    ASSERT_NO_FATAL_FAILURE(runOnce(m_dir));
    auto first = launch();
    ASSERT_TRUE(first->waitForOutput("started."));
    const std::string config = readFile(m_dir / "config.xml");
    const auto listing = quorva::test::folderListing(m_dir);
    std::unique_ptr<ChannelClient> client;
    struct Row {
        const char* name;
        bool firstHasAClient;
        const char* port;
    };
    for (const Row& row : {Row{"first waits for a client", false, "Port 7453"},
                           Row{"first serves a client", true, "UDP port 7756"}}) {
        SCOPED_TRACE(row.name);
        if (row.firstHasAClient) {
            client = std::make_unique<ChannelClient>(7453);
            ASSERT_TRUE(client->hello());
        }
        const auto since = Clock::now();
        ServerProcess second(QUORVA_SERVER_PROGRAM, m_dir, NoDisplay);
        const auto status = second.waitForExit();
        ASSERT_TRUE(status) << second.output();
        const double seconds = secondsSince(since);
        EXPECT_EQ(*status, 1);
        const std::string expected = std::string("Error: ") + row.port +
                                     " is in use: another server is running on this computer. "
                                     "Binding socket failed. Details: Address already in use\n";
        EXPECT_NE(second.errors().find(expected), std::string::npos) << second.errors();
        EXPECT_EQ(second.output().find("Config"), std::string::npos) << second.output();
        EXPECT_EQ(readFile(m_dir / "config.xml"), config);
        EXPECT_EQ(quorva::test::folderListing(m_dir), listing);
        std::printf("%s: the second server ended %.3f s after its start\n", row.name, seconds);
    }
    // The first serves on: its client is answered, and after it the next one.
    ASSERT_TRUE(client->send("GetBreakupConfig"));
    EXPECT_TRUE(client->waitFor("GetBreakupConfig"));
    client.reset();
    ChannelClient next(7453);
    EXPECT_TRUE(next.hello());
    first->signal(SIGTERM);
    EXPECT_EQ(first->waitForExit(), 0);
}

// The output of a shell command, or nothing when it failed.
std::optional<std::string> commandOutput(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string text;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        text += chunk;
    }
    return ::pclose(pipe) == 0 ? std::optional<std::string>(text) : std::nullopt;
}

// With a display, a second server keeps its window open after the failed start, showing the
// error in its log (the screenshot is kept for people to look at), and the folder stays alone.
// Run under a virtual X server.
TEST_F(ServerProcessTest, SecondServerOnADisplayKeepsItsWindowOpen)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "needs a display";
    }
    ASSERT_NO_FATAL_FAILURE(runOnce(m_dir));
    auto first = launch();
    ASSERT_TRUE(first->waitForOutput("started."));
    const std::string config = readFile(m_dir / "config.xml");
    const auto listing = quorva::test::folderListing(m_dir);

    ServerProcess second(QUORVA_SERVER_PROGRAM, m_dir, {{"QT_QPA_PLATFORM", std::nullopt}});
    const auto end = Clock::now() + Millis(15000);
    std::optional<std::string> window;
    while (Clock::now() < end && (!window || window->empty())) {
        window = commandOutput("xdotool search --onlyvisible --name '^Quorva Server ' 2>/dev/null");
        std::this_thread::sleep_for(Millis(100));
    }
    ASSERT_TRUE(window && !window->empty()) << second.errors();
    EXPECT_NE(second.errors().find("Error: Port 7453 is in use: another server is running"),
              std::string::npos)
        << second.errors();
    // Time for the log's batch to be painted, then the picture.
    std::this_thread::sleep_for(Millis(1000));
    EXPECT_TRUE(commandOutput(std::string("import -window root ") + SCREENSHOT_DIR +
                              "/second_server_window.png"));
    EXPECT_FALSE(second.waitForExit(Millis(0))) << "the window did not stay open";

    // Its server never ran, so the window closes at once.
    second.signal(SIGTERM);
    EXPECT_EQ(second.waitForExit(), 0) << second.errors();
    EXPECT_EQ(second.output().find("Config"), std::string::npos) << second.output();
    EXPECT_EQ(readFile(m_dir / "config.xml"), config);
    EXPECT_EQ(quorva::test::folderListing(m_dir), listing);
    ChannelClient client(7453);
    EXPECT_TRUE(client.hello());
    first->signal(SIGTERM);
    EXPECT_EQ(first->waitForExit(), 0);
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

// A configuration client that asks for every stream and stops reading: the capture thread goes
// on, robots are answered at once, and the stuck client is dropped after the send time-out, so
// the next one is served.
TEST_F(ServerProcessTest, StuckStreamingClientDelaysNoRobotAndIsDropped)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("started."));
    ChannelClient stuck(7453);
    stuck.wire().shrinkReceiveBuffer();
    ASSERT_TRUE(stuck.hello());
    ASSERT_TRUE(stuck.send("ConfigStreaming", std::string("\x01\x01\x01\x01", 4)));
    const auto stuckSince = Clock::now();

    WireClient robot(9999);
    ASSERT_TRUE(robot.receive(32));
    double slowestReply = 0;
    while (secondsSince(stuckSince) < 8) {
        const auto asked = Clock::now();
        ASSERT_TRUE(robot.send("RV Objects\r\n"));
        const auto reply = readLine(robot, Millis(1000));
        ASSERT_TRUE(reply) << "no reply within 1 s, " << secondsSince(stuckSince)
                           << " s after the client stopped reading";
        EXPECT_EQ(reply->find("ERROR"), std::string::npos) << *reply;
        slowestReply = std::max(slowestReply, secondsSince(asked));
    }

    ChannelClient next(7453, Millis(1000));
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(next.hello());
    EXPECT_TRUE(server->waitForOutput("Error sending data."));
    std::printf("slowest robot reply %.3f s\n", slowestReply);

    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

TEST_F(ServerProcessTest, StuckClientIsDroppedWithinTheSendTimeout)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("started."));
    ChannelClient stuck(7453);
    stuck.wire().shrinkReceiveBuffer();
    ASSERT_TRUE(stuck.hello());
    ASSERT_TRUE(stuck.send("ConfigStreaming", std::string("\x01\x01\x01\x01", 4)));
    const auto stuckSince = Clock::now();
    // The channel listens again only once the stuck client is gone.
    ChannelClient next(7453, Millis(6000));
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(next.hello());
    std::printf("stuck client dropped, next served %.3f s after it stopped reading\n",
                secondsSince(stuckSince));
    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

TEST_F(ServerProcessTest, RobotThatNeverReadsIsDroppedUnderTimeout)
{
    {
        auto first = launch();
        ASSERT_TRUE(first->waitForOutput("started."));
        first->signal(SIGTERM);
        ASSERT_EQ(first->waitForExit(), 0);
    }
    std::string config = readFile(m_dir / "config.xml");
    const std::string idle = "<Timeout>0</Timeout>";
    ASSERT_NE(config.find(idle), std::string::npos);
    config.replace(config.find(idle), idle.size(), "<Timeout>2</Timeout>");
    writeFile(m_dir / "config.xml", config);

    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("Config loaded."));
    WireClient flooder(9999);
    flooder.shrinkReceiveBuffer();
    ASSERT_TRUE(flooder.receive(32));
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const std::string requests = [] {
            std::string text;
            for (int i = 0; i < 1000; ++i) {
                text += "VERSION\r\n";
            }
            return text;
        }();
        while (flooding && flooder.send(requests)) {
        }
    });
    ASSERT_TRUE(server->waitForOutput("Connection timed out.", Millis(2000 + 4000)));
    const auto dropped = Clock::now();
    WireClient next(9999, Millis(3000));
    ASSERT_TRUE(next.connected());
    EXPECT_EQ(next.receive(32, Millis(3000)), std::string("20 no authentication required.\r\n"));
    std::printf("next robot greeted %.3f s after the flooder was dropped\n", secondsSince(dropped));
    flooding = false;
    flooder.close();
    flood.join();

    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

// Half a body and silence: the channel gives the message up after the body time-out with a
// WARNING and serves the next client.
TEST_F(ServerProcessTest, HalfBodyFreesTheChannelWithinTheBound)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("started."));
    ChannelClient half(7453);
    ASSERT_TRUE(half.hello());
    ASSERT_TRUE(half.send("SetBreakupConfig", std::string("\x01\x00", 2)));
    const auto since = Clock::now();
    ChannelClient next(7453, Millis(10000 + 3000));
    ASSERT_TRUE(next.connected()) << server->output();
    ASSERT_TRUE(next.hello());
    std::printf("channel free %.3f s after the half body\n", secondsSince(since));
    EXPECT_TRUE(server->waitForOutput("Server (WARNING): Lost connection to Dolvane. Timeout"));
    EXPECT_TRUE(half.wire().waitForClose(Millis(1000)));

    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

// A refused camera name of 1 MiB, 300 times: the log keeps a cut quote of each, so the server's
// memory stays flat and it still ends at once.
TEST_F(ServerProcessTest, HugeNamesInTheLogKeepMemoryAndShutdownBounded)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("started."));
    const std::string name(1 << 20, 'N');
    const std::string body =
        le32(static_cast<std::int32_t>(name.size())) + name + std::string(4 + 4 + 10, '\0');
    {
        ChannelClient warmup(7453);
        ASSERT_TRUE(warmup.hello());
    }
    const long before = server->residentKb();
    for (int i = 0; i < 300; ++i) {
        ChannelClient client(7453);
        ASSERT_TRUE(client.hello()) << i;
        ASSERT_TRUE(client.send("SetCameraConfig", body));
        ASSERT_TRUE(client.wire().waitForClose(Millis(10000))) << i;
    }
    const long after = server->residentKb();
    EXPECT_TRUE(server->waitForOutput("(cut, 1048576 bytes)"));
    EXPECT_EQ(server->output().find(std::string(1000, 'N')), std::string::npos);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(after - before, 100 * 1024) << "before " << before << " kB, after " << after;
#endif
    const auto stopping = Clock::now();
    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(Millis(5000)), 0);
    std::printf("300 names of 1 MiB: memory %+ld kB, SIGTERM took %.3f s\n", after - before,
                secondsSince(stopping));
}

// The largest database the data model allows: 32 templates of an outline and 100 inner contours
// of 1024 points each.
std::string largestDatabaseBody()
{
    namespace body = quorva::io::serialization;
    const quorva::database::Database empty;
    body::DatabaseContents contents = body::DatabaseContents::capture(empty);
    const auto contour = [](std::int32_t seed) {
        quorva::analysis::Polygon polygon(1024);
        for (std::int32_t i = 0; i < 1024; ++i) {
            polygon.points[i] = quorva::util::packPoint(
                static_cast<std::int16_t>((seed * 131 + i * 17) % 16000 - 8000),
                static_cast<std::int16_t>((seed * 71 + i * 29) % 12000 - 6000));
        }
        return polygon;
    };
    for (std::int32_t t = 0; t < 32; ++t) {
        quorva::database::Template templ;
        templ.ID = t;
        templ.Polygon = contour(t);
        templ.InnerContourCount = quorva::database::Template::MaxInnerContours;
        for (std::int32_t k = 0; k < templ.InnerContourCount; ++k) {
            templ.InnerContours[static_cast<std::size_t>(k)] = contour(t * 1000 + k);
            templ.Length[static_cast<std::size_t>(k)] = k;
            templ.Distance[static_cast<std::size_t>(k)] = k;
        }
        contents.templates.push_back(std::move(templ));
    }
    body::MemorySink sink;
    body::BinaryWriter writer(sink);
    body::writeTemplateDatabase(writer, contents);
    const auto bytes = sink.take();
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(ServerProcessTest, LargestDatabaseSavesInBoundedMemoryWhileChannelAndRobotsServe)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("started."));
    const std::string body = largestDatabaseBody();
    const long startPeak = server->peakResidentKb();
    ChannelClient client(7453);
    ASSERT_TRUE(client.hello());
    ASSERT_TRUE(client.send("SetDatabase", body));
    ASSERT_TRUE(client.send("GetBreakupConfig"));
    ASSERT_TRUE(client.waitFor("GetBreakupConfig", Millis(60000))) << server->output();
    ASSERT_TRUE(client.bytes(5));
    WireClient robot(9999);
    ASSERT_TRUE(robot.receive(32));

    // While the file is written, the client's requests and the robot's are answered.
    const auto saving = Clock::now();
    ASSERT_TRUE(client.send("SyncConfig"));
    double slowestAnswer = 0;
    double slowestReply = 0;
    int rounds = 0;
    while (server->output().find("Config saved.") == std::string::npos &&
           secondsSince(saving) < 120) {
        auto asked = Clock::now();
        ASSERT_TRUE(client.send("GetBreakupConfig"));
        ASSERT_TRUE(client.waitFor("GetBreakupConfig", Millis(1000)))
            << secondsSince(saving) << " s into the save";
        ASSERT_TRUE(client.bytes(5));
        slowestAnswer = std::max(slowestAnswer, secondsSince(asked));
        asked = Clock::now();
        ASSERT_TRUE(robot.send("VERSION\r\n"));
        ASSERT_TRUE(readLine(robot, Millis(1000))) << secondsSince(saving) << " s into the save";
        slowestReply = std::max(slowestReply, secondsSince(asked));
        ++rounds;
    }
    ASSERT_TRUE(server->waitForOutput("Config saved.", Millis(1000)));
    const double saveSeconds = secondsSince(saving);
    const auto fileBytes = std::filesystem::file_size(m_dir / "config.xml");
    const long peak = server->peakResidentKb();

    // The disconnect saves again; the next client is served meanwhile.
    client.wire().close();
    ASSERT_TRUE(server->waitForOutput("Disconnected from Dolvane."));
    const auto reconnecting = Clock::now();
    ChannelClient next(7453, Millis(1000));
    EXPECT_TRUE(next.hello());
    const double reconnectSeconds = secondsSince(reconnecting);
    const auto stopping = Clock::now();
    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(Millis(120000)), 0);
    const double stopSeconds = secondsSince(stopping);
#ifndef __SANITIZE_ADDRESS__
    // A tree of the document would take several times the file.
    EXPECT_LT(peak - startPeak, static_cast<long>(fileBytes / 1024)) << "peak " << peak << " kB";
#endif
    std::printf("database body %zu bytes, config.xml %ju bytes; SyncConfig save %.2f s, peak "
                "memory %+ld kB over the start; during it %d rounds, slowest answer %.3f s, "
                "slowest robot reply %.3f s; next client served %.3f s after a disconnect; "
                "SIGTERM (finishing the disconnect's save and saving again) %.2f s\n",
                body.size(), static_cast<std::uintmax_t>(fileBytes), saveSeconds, peak - startPeak,
                rounds, slowestAnswer, slowestReply, reconnectSeconds, stopSeconds);
}

// Fifty controllers at once: the one served gets the greeting, every other one a reset, each
// within a second; none is left connected and waiting.
TEST_F(ServerProcessTest, SimultaneousRobotsEachGetTheGreetingOrAReset)
{
    auto server = launch();
    ASSERT_TRUE(server->waitForOutput("Telnet server waiting for connection..."));
    // The server says it waits just before it listens; a first controller, served and gone,
    // makes sure the listener is up (it stays open from then on), so no robot below meets a
    // refused connect that would pass for a reset.
    {
        WireClient first(9999);
        ASSERT_TRUE(first.connected());
        ASSERT_TRUE(first.receive(32, Millis(3000)).has_value());
    }
    const auto waitingAgain = [&] {
        const std::string out = server->output();
        const std::string line = "Telnet server waiting for connection...";
        const auto at = out.find(line);
        return at != std::string::npos && out.find(line, at + line.size()) != std::string::npos;
    };
    for (const auto until = Clock::now() + Millis(10000);
         !waitingAgain() && Clock::now() < until;) {
        std::this_thread::sleep_for(Millis(10));
    }
    ASSERT_TRUE(waitingAgain());
    constexpr int Robots = 50;
    std::vector<int> sockets(Robots, -1);
    for (int& fd : sockets) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(9999);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    const auto since = Clock::now();
    int greeted = 0;
    int reset = 0;
    int silent = 0;
    for (const int fd : sockets) {
        const auto left = std::max<long>(
            0, 1000 - std::chrono::duration_cast<Millis>(Clock::now() - since).count());
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left)) <= 0) {
            ++silent;
            continue;
        }
        char reply[64];
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        if (got > 0 && std::string(reply, static_cast<std::size_t>(got)).rfind("20 ", 0) == 0) {
            ++greeted;
        } else {
            ++reset;
        }
    }
    for (const int fd : sockets) {
        ::close(fd);
    }
    EXPECT_EQ(silent, 0) << "connections left without greeting or reset within 1 s";
    EXPECT_EQ(greeted, 1);
    EXPECT_EQ(greeted + reset, Robots);
    std::printf("%d robots at once: %d greeted, %d reset, %d silent after 1 s\n", Robots, greeted,
                reset, silent);
    // The port serves the next controller as before.
    WireClient next(9999);
    EXPECT_EQ(next.receive(32, Millis(3000)), std::string("20 no authentication required.\r\n"));

    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

} // namespace
