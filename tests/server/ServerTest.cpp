#include "server/Server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

#include <gtest/gtest.h>

#include "tests/server/LogRecorder.h"
#include "tests/server/PortHolder.h"
#include "tests/server/ServerHarness.h"
#include "vision/Exception.h"
#include "vision/camera/ImageEvent.h"
#include "vision/logging/Logging.h"
#include "vision/util/Listener.h"

namespace {

using quorva::com::server::Server;
using quorva::com::server::ServerOptions;
using quorva::test::ChannelClient;
using quorva::test::le16;
using quorva::test::le32;
using quorva::test::Millis;
using quorva::test::readLe32;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string text(const std::string& s)
{
    return le32(static_cast<std::int32_t>(s.size())) + s;
}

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

// Camera configuration body with the given thresholds and implementation name.
std::string cameraConfig(const std::string& implementation, std::uint8_t gain)
{
    std::string body = text(implementation) + le32(0) + le32(20000);
    for (std::uint8_t v :
         {gain, std::uint8_t(128), std::uint8_t(255), std::uint8_t(64), std::uint8_t(196),
          std::uint8_t(64), std::uint8_t(196), std::uint8_t(64), std::uint8_t(196)}) {
        body.push_back(static_cast<char>(v));
    }
    body.push_back(0);
    return body;
}

template <typename Predicate> bool eventually(Predicate predicate, Millis deadline = Millis(10000))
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

// Holds the capture thread at every image until the test lets it through, so the test knows
// which frame each Stream belongs to. Registered on the camera ahead of the pipeline.
class PipelineLatch : public quorva::util::Listener<quorva::camera::ImageEvent> {
public:
    void onEvent(const quorva::camera::ImageEvent&) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open || m_passes > 0; });
        if (!m_open) {
            --m_passes;
        }
        m_held = false;
    }

    // True once an image waits at the latch with no pass left for it.
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, Millis(10000), [this] { return m_held && m_passes == 0; });
    }

    void letOneThrough()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_passes;
        m_changed.notify_all();
    }

    // Lets every image through from now on (before the camera is closed).
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
    int m_passes = 0;
};

// A started server with a connected client that has read the hello record.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = quorva::test::freshFolder(
            std::string("server_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_options = quorva::test::freeOptions(m_dir);
        m_server = std::make_unique<Server>(m_options);
        m_server->start();
    }

    void TearDown() override
    {
        m_client.reset();
        m_server.reset();
        std::filesystem::remove_all(m_dir);
    }

    ChannelClient& connect()
    {
        m_client = std::make_unique<ChannelClient>(m_options.configPort);
        EXPECT_TRUE(m_client->connected());
        m_hello = m_client->hello().value_or("");
        EXPECT_TRUE(eventually([&] { return m_server->isConnected(); }));
        return *m_client;
    }

    // Sends a type-3 request and reads its answer body of n bytes, skipping pushes.
    std::string ask(const std::string& name, const std::string& body, std::size_t n)
    {
        EXPECT_TRUE(m_client->send(name, body));
        EXPECT_TRUE(m_client->waitFor(name)) << name;
        return m_client->bytes(n).value_or("");
    }

    std::filesystem::path m_dir;
    ServerOptions m_options;
    std::unique_ptr<Server> m_server;
    std::unique_ptr<ChannelClient> m_client;
    std::string m_hello;
};

TEST_F(ServerTest, HelloRecordCarriesVersionAndImageSize)
{
    connect();
    EXPECT_EQ(hex(m_hello), "0100000007000000000000007bdf320180020000e0010000");
}

TEST_F(ServerTest, ClientOfAClosedCameraGetsTheVersionOnlyAndTheServerWaitsAgain)
{
    quorva::test::LogRecorder log;
    m_server->camera().close();
    {
        ChannelClient client(m_options.configPort);
        ASSERT_TRUE(client.connected());
        EXPECT_EQ(hex(client.bytes(16).value_or("")), "0100000007000000000000007bdf3201");
        EXPECT_TRUE(client.wire().waitForClose());
    }
    EXPECT_TRUE(log.waitFor("Error while connecting to Dolvane: Camera not open."));
    EXPECT_FALSE(m_server->isConnected());

    m_server->camera().open();
    connect();
    EXPECT_EQ(m_hello.size(), 24u);
    EXPECT_TRUE(m_client->waitFor("Stream"));
}

TEST_F(ServerTest, GetAnswersMirrorTheComponents)
{
    connect();
    quorva::breakup::BreakupConfig breakup;
    breakup.Enabled = true;
    breakup.MaxCutLength = 53687091;
    m_server->divider().setConfig(breakup);
    EXPECT_EQ(hex(ask("GetBreakupConfig", "", 5)), "0133333303");

    const std::string camera = ask("GetCameraConfig", "", 4 + 28 + 18);
    EXPECT_EQ(camera, cameraConfig("Still Image Camera (640x480)", 3));

    // Name, three sizes, two flags, lens, clipping frame, ROI.
    const std::string analyzer = ask("GetAnalyzerConfig", "", 4 + 24 + 4 + 4 + 2 + 2 + 16 + 12 + 8);
    EXPECT_EQ(analyzer.substr(4, 24), "SoftwarePolygonExtractor");
    EXPECT_EQ(readLe32(analyzer, 28), 1550);

    // "Outer and inner contours" (24), the transform, 20 parameter bytes, no templates.
    const std::string database = ask("GetDatabase", "", 4 + 24 + 70 + 20 + 4);
    EXPECT_EQ(database.substr(4, 24), "Outer and inner contours");
    EXPECT_EQ(readLe32(database, database.size() - 4), 0);
}

TEST_F(ServerTest, SetMessagesReachTheComponentsAndAreLogged)
{
    auto& client = connect();
    quorva::test::LogRecorder log;

    client.send("SetBreakupConfig", std::string("\x01", 1) + le32(10737418));
    EXPECT_TRUE(eventually([&] { return m_server->divider().getConfig().Enabled; }));
    EXPECT_EQ(m_server->divider().getConfig().MaxCutLength, 10737418);

    client.send("SetCameraConfig", cameraConfig("Still Image Camera (640x480)", 9));
    EXPECT_TRUE(eventually([&] { return m_server->camera().getConfig().Gain == 9; }));

    std::string analyzer = ask("GetAnalyzerConfig", "", 4 + 24 + 4 + 4 + 2 + 2 + 16 + 12 + 8);
    analyzer.replace(28, 4, le32(2000));
    client.send("SetAnalyzerConfig", analyzer);
    EXPECT_TRUE(
        eventually([&] { return m_server->analyzer().getConfig().MinPolygonSize == 2000; }));

    // Switch the database to "Outer contours", then send that comparator's 4-byte parameters.
    std::string dbConfig =
        text("Outer contours") + ask("GetDatabase", "", 4 + 24 + 70 + 20 + 4).substr(28, 70);
    client.send("SetDatabaseConfig", dbConfig);
    client.send("SetDatabaseComparator", le32(5368709));
    client.send("SetDatabase", dbConfig + le32(5368709) + le32(0));
    const std::string database = ask("GetDatabase", "", 4 + 14 + 70 + 4 + 4);
    EXPECT_EQ(database.substr(4, 14), "Outer contours");
    EXPECT_EQ(readLe32(database, 4 + 14 + 70), 5368709);

    EXPECT_TRUE(log.waitFor("Comparator config changed."));
    EXPECT_GE(log.count("Config changed."), 4u);
    EXPECT_TRUE(m_server->isConnected());
}

TEST_F(ServerTest, SystemTimeIsLoggedAndIgnored)
{
    auto& client = connect();
    quorva::test::LogRecorder log;
    std::string stamp;
    for (std::int32_t v : {1, 2, 3, 4, 5, 6, 2030}) {
        stamp += le32(v);
    }
    stamp.push_back(0);
    client.send("SetSystemTime", stamp);
    EXPECT_TRUE(log.waitFor("Ignoring system time from Dolvane on non-embedded platforms."));
    EXPECT_TRUE(log.contains("Received system time from Dolvane."));
}

TEST_F(ServerTest, UnknownNameAndBadValuesEndTheConnectionAndChangeNothing)
{
    struct Row {
        const char* name;
        std::string body;
    };
    const std::vector<Row> rows = {
        {"GetDatabaseConfig", ""},
        {"SetCameraConfig", cameraConfig("No Such Camera", 9)},
        {"SetAnalyzerConfig", text("NoSuchExtractor") + std::string(48, '\0')},
        {"SetDatabase", text("Outer and inner contours") + std::string(70 + 20, '\0') + le32(33)},
        {"SetCameraConfig", le32(0x7fffffff)},
        {"SetAnalyzerConfig", le32(-5)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto& client = connect();
        quorva::test::LogRecorder log;
        client.send(row.name, row.body);
        EXPECT_TRUE(client.wire().waitForClose());
        EXPECT_TRUE(log.waitFor("Lost connection to Dolvane. "));
        EXPECT_EQ(m_server->camera().getConfig().Gain, 3);
        EXPECT_EQ(m_server->database().templateCount(), 0);
        EXPECT_EQ(m_server->analyzer().getConfig().implementation->name(),
                  "SoftwarePolygonExtractor");
    }
}

TEST_F(ServerTest, StreamForEveryFrameAndSelectionAfterTheNextStream)
{
    auto& client = connect();
    // Flags 0: four zero bytes per frame.
    ASSERT_TRUE(client.waitFor("Stream"));
    auto flags = client.readStreamBody();
    ASSERT_TRUE(flags);
    EXPECT_EQ(*flags, 0);

    client.send("ConfigStreaming", std::string("\0\0\x01\x01", 4));
    // Streams keep coming; the selection shows within the next two.
    bool selected = false;
    for (int i = 0; i < 4 && !selected; ++i) {
        ASSERT_TRUE(client.waitFor("Stream"));
        std::string body;
        flags = client.readStreamBody(&body);
        ASSERT_TRUE(flags);
        EXPECT_TRUE(*flags == 0 || *flags == 12);
        selected = *flags == 12;
        if (selected) {
            EXPECT_EQ(body.size(), 32u + 10u); // empty frame and no matchings of the black image
        }
    }
    EXPECT_TRUE(selected);

    client.send("ConfigStreaming", std::string("\x01\x01\x01\x01", 4));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(client.waitFor("Stream"));
        std::string body;
        flags = client.readStreamBody(&body);
        ASSERT_TRUE(flags);
        if (*flags == 15) {
            EXPECT_EQ(body.size(), 2u * 307211u + 32u + 10u);
            break;
        }
    }
    EXPECT_EQ(*flags, 15);
}

TEST(ServerStreamingTest, NewSelectionWaitsForTheStreamInFlight)
{
    PipelineLatch latch; // outlives the server, whose capture thread calls it
    const auto dir = quorva::test::freshFolder("server_streaming_latch");
    const ServerOptions options = quorva::test::freeOptions(dir);
    auto server = std::make_unique<Server>(options);
    server->camera().addListener(&latch);
    const struct Opener {
        PipelineLatch& latch;
        ~Opener() { latch.open(); }
    } opener{latch};
    server->start();

    // The camera starts grabbing before start() hooks the analyzer, so the very first image
    // may never be analysed; the next one, published once start() has returned, will be. It
    // waits at the latch before it is analysed; the client connects meanwhile.
    ASSERT_TRUE(latch.waitUntilHeld());
    latch.letOneThrough();
    ASSERT_TRUE(latch.waitUntilHeld());
    ChannelClient client(options.configPort);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.hello());
    ASSERT_TRUE(eventually([&] { return server->isConnected(); }));

    // Matchings only; the answered request behind it shows the selection has been handled.
    ASSERT_TRUE(client.send("ConfigStreaming", std::string("\0\0\0\x01", 4)));
    ASSERT_TRUE(client.send("GetBreakupConfig"));
    ASSERT_TRUE(client.waitFor("GetBreakupConfig"));
    ASSERT_TRUE(client.bytes(5));
    EXPECT_EQ(server->streamingFlags(), 0);

    // The held frame was under way before the selection came: its Stream keeps the old one.
    latch.letOneThrough();
    ASSERT_TRUE(client.waitFor("Stream"));
    EXPECT_EQ(client.readStreamBody(), 0);
    // The capture thread takes the new selection once that Stream is queued for sending, which
    // can be a moment after the client has read it.
    EXPECT_TRUE(eventually([&] { return server->streamingFlags() == 8; }));

    ASSERT_TRUE(latch.waitUntilHeld());
    latch.letOneThrough();
    ASSERT_TRUE(client.waitFor("Stream"));
    std::string body;
    EXPECT_EQ(client.readStreamBody(&body), 8);
    EXPECT_EQ(body.size(), 10u); // no matchings of the black image

    latch.open();
    server.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(ServerTest, ComparatorParametersReachTheSelectedComparator)
{
    connect();
    const std::string transform = ask("GetDatabase", "", 4 + 24 + 70 + 20 + 4).substr(28, 70);
    std::string advanced = le32(5368709);
    advanced += std::string("\x01\x00\x01\x00", 4);
    advanced += le32(100) + le32(200) + le32(300);
    struct Row {
        const char* comparator;
        std::string parameters;
    };
    // The default comparator first, then a switch away and back to a fresh one.
    const Row rows[] = {
        {"Outer and inner contours", advanced},
        {"Outer contours", le32(3221225)},
        {"Outer and inner contours", advanced},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comparator);
        const std::string name = row.comparator;
        m_client->send("SetDatabaseConfig", text(name) + transform);
        m_client->send("SetDatabaseComparator", row.parameters);
        const std::string database =
            ask("GetDatabase", "", 4 + name.size() + 70 + row.parameters.size() + 4);
        EXPECT_EQ(database.substr(4, name.size()), name);
        EXPECT_EQ(hex(database.substr(4 + name.size() + 70, row.parameters.size())),
                  hex(row.parameters));
    }
    EXPECT_TRUE(m_server->isConnected());
}

TEST_F(ServerTest, LogStreamingSendsTheRingsThenEveryNewEntry)
{
    auto& client = connect();
    client.send("ConfigLogging", std::string("\x01", 1));
    ASSERT_TRUE(client.waitFor("ConfigLogging"));
    const auto echo = client.bytes(1);
    ASSERT_TRUE(echo);
    const auto count = client.bytes(4);
    ASSERT_TRUE(count);
    const std::int32_t loggers = readLe32(*count, 0);
    EXPECT_GE(loggers, 1);
    // Loggers: name, index, entries (time, level, text).
    for (std::int32_t i = 0; i < loggers; ++i) {
        const auto nameLength = client.bytes(4);
        ASSERT_TRUE(nameLength);
        ASSERT_TRUE(client.bytes(static_cast<std::size_t>(readLe32(*nameLength, 0))));
        const auto index = client.bytes(4);
        ASSERT_TRUE(index);
        EXPECT_EQ(readLe32(*index, 0), i);
        const auto entries = client.bytes(4);
        ASSERT_TRUE(entries);
        const std::int32_t n = readLe32(*entries, 0);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 512);
        for (std::int32_t k = 0; k < n; ++k) {
            ASSERT_TRUE(client.bytes(29 + 4));
            const auto length = client.bytes(4);
            ASSERT_TRUE(length);
            const std::int32_t l = readLe32(*length, 0);
            if (l > 0) {
                ASSERT_TRUE(client.bytes(static_cast<std::size_t>(l)));
            }
        }
    }

    // Other threads log while frames stream: every entry of theirs arrives as LogUpdate.
    std::atomic<bool> go{true};
    std::vector<std::thread> loggersThreads;
    for (int t = 0; t < 3; ++t) {
        loggersThreads.emplace_back([t, &go] {
            auto& logger =
                quorva::logging::Logging::singleton().getLogger("Load " + std::to_string(t));
            for (int i = 0; i < 50 && go; ++i) {
                logger.info("entry " + std::to_string(i));
            }
        });
    }
    for (auto& thread : loggersThreads) {
        thread.join();
    }
    quorva::logging::Logging::singleton().getLogger("Load 0").info("last");
    int updates = 0;
    bool sawLast = false;
    while (!sawLast) {
        const auto id = client.nextId();
        ASSERT_TRUE(id);
        if (*id == quorva::test::messageId("Stream")) {
            ASSERT_TRUE(client.readStreamBody());
        } else {
            ASSERT_EQ(*id, quorva::test::messageId("LogUpdate"));
            const auto update = client.readLogUpdateBody();
            ASSERT_TRUE(update);
            if (update->logger.rfind("Load ", 0) == 0) {
                ++updates;
            }
            sawLast = update->text == "last";
        }
    }
    EXPECT_EQ(updates, 151);
}

TEST_F(ServerTest, SyncConfigAndDisconnectSaveTheFileAndAClientReconnectsAtOnce)
{
    const auto file = m_dir / "config.xml";
    auto& client = connect();
    client.send("SetBreakupConfig", std::string("\x01", 1) + le32(10737418));
    client.send("SyncConfig");
    EXPECT_TRUE(eventually(
        [&] { return readFile(file).find("<Enabled>1</Enabled>") != std::string::npos; }));
    client.send("SetBreakupConfig", std::string("\x00", 1) + le32(10737418));
    ASSERT_TRUE(eventually([&] { return !m_server->divider().getConfig().Enabled; }));
    client.wire().close();
    EXPECT_TRUE(eventually(
        [&] { return readFile(file).find("<Enabled>0</Enabled>") != std::string::npos; }));

    ChannelClient again(m_options.configPort);
    ASSERT_TRUE(again.connected());
    EXPECT_EQ(again.hello()->size(), 24u);
    EXPECT_TRUE(again.waitFor("Stream"));
}

TEST_F(ServerTest, ServerShutdownStopsTheServerFromItsOwnThread)
{
    auto& client = connect();
    client.send("ServerShutdown");
    EXPECT_TRUE(eventually([&] { return m_server->isStopped(); }));
    EXPECT_FALSE(m_server->isServing());
    EXPECT_TRUE(client.wire().waitForClose());
    m_server->stop(); // a second stop returns at once
    // ... and only once the server thread has left run(), so the server may be destroyed.
    EXPECT_FALSE(m_server->isRunning());
    EXPECT_TRUE(std::filesystem::exists(m_dir / "config.xml"));
}

TEST_F(ServerTest, StopWithoutClientReturnsAndSaves)
{
    m_server->stop();
    EXPECT_TRUE(m_server->isStopped());
    EXPECT_TRUE(std::filesystem::exists(m_dir / "config.xml"));
}

TEST_F(ServerTest, ClientThatStopsReadingIsDroppedAndThePipelineGoesOn)
{
    auto& client = connect();
    client.wire().shrinkReceiveBuffer();
    quorva::test::LogRecorder log;
    client.send("ConfigStreaming", std::string("\x01\x01\x01\x01", 4));
    // Two full images per frame fill every buffer soon; the send time-out then drops the client.
    EXPECT_TRUE(log.waitFor("Error sending data. ", Millis(30000)));
    EXPECT_TRUE(eventually([&] { return !m_server->isConnected(); }, Millis(10000)));
    // The server serves the next client.
    ChannelClient next(m_options.configPort);
    ASSERT_TRUE(next.connected());
    EXPECT_TRUE(next.hello());
    EXPECT_TRUE(next.waitFor("Stream"));
}

TEST_F(ServerTest, UdpDatagramsReachTheReceiver)
{
    m_server.reset();
    {
        std::ofstream out(m_dir / "config.xml");
        out << "";
    }
    // A run that saves its file, the file then switched to automatic delivery.
    {
        Server first(m_options);
        first.start();
        first.stop();
    }
    std::string config = readFile(m_dir / "config.xml");
    const std::size_t at = config.find("<AutoDistribute>0</AutoDistribute>");
    ASSERT_NE(at, std::string::npos);
    config.replace(at, 34, "<AutoDistribute>1</AutoDistribute>");
    {
        std::ofstream out(m_dir / "config.xml", std::ios::trunc);
        out << config;
    }
    quorva::test::UdpReceiver receiver(m_options.udpDestinationPort);
    ASSERT_TRUE(receiver.bound());
    m_server = std::make_unique<Server>(m_options);
    m_server->start();
    const auto datagram = receiver.receive(Millis(10000));
    ASSERT_TRUE(datagram);
    EXPECT_EQ(hex(*datagram), "51756f727661010700"
                              "7bdf3201"
                              "01"
                              "0000"
                              "eb");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "config.xml.bad"));
}

// A port that another program (another camera server, as a rule) holds fails the start before
// the server touches its folder: the text names the port, the start is undone, and config.xml,
// here a damaged one that a load would move aside, stays as it was, also through stop and
// destruction. The ports the server did claim are free again.
TEST(ServerStartTest, PortInUseFailsTheStartNamesThePortAndLeavesTheFolderAlone)
{
    struct Row {
        const char* name;
        int type;
        std::uint16_t ServerOptions::*port;
        const char* text; // before the port number
    };
    const Row rows[] = {
        {"configuration port", SOCK_STREAM, &ServerOptions::configPort, "Port "},
        {"UDP sender's local port", SOCK_DGRAM, &ServerOptions::udpLocalPort, "UDP port "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto dir = quorva::test::freshFolder("server_port_in_use");
        const ServerOptions options = quorva::test::freeOptions(dir);
        const std::string damaged = "<Data><Quorva><Server>";
        {
            std::ofstream out(dir / "config.xml", std::ios::binary);
            out << damaged;
        }
        const auto listing = quorva::test::folderListing(dir);
        const std::uint16_t port = options.*row.port;
        {
            quorva::test::PortHolder other(row.type, port);
            ASSERT_TRUE(other.held());
            quorva::test::LogRecorder log;
            {
                Server server(options);
                std::string error;
                try {
                    server.start();
                } catch (const quorva::Exception& e) {
                    error = e.what();
                }
                EXPECT_EQ(error.rfind(row.text + std::to_string(port) +
                                          " is in use: another server is running on this "
                                          "computer. Binding socket failed.",
                                      0),
                          0u)
                    << error;
                EXPECT_FALSE(server.isServing());
                EXPECT_TRUE(server.isStopped());
                server.stop();
                EXPECT_EQ(readFile(dir / "config.xml"), damaged);
            }
            EXPECT_EQ(readFile(dir / "config.xml"), damaged);
            EXPECT_EQ(quorva::test::folderListing(dir), listing);
            EXPECT_FALSE(log.contains("Config saved."));
            EXPECT_FALSE(log.contains("Config loaded."));
        }
        // Nothing of the failed server is left on its ports: a server that starts now serves.
        {
            std::filesystem::remove(dir / "config.xml");
            Server next(options);
            next.start();
            ChannelClient client(options.configPort);
            EXPECT_EQ(client.hello().value_or("").size(), 24u);
        }
        std::filesystem::remove_all(dir);
    }
}

} // namespace
