// The protocol client against the real camera server, both in this process, on free loopback
// ports and with the server's config.xml in a folder of its own.
#include "client/Client.h"
#include "client/ClientException.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "server/Server.h"
#include "vision/concurrent/Lock.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/io/net/TCPSocket.h"

namespace {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;
using namespace std::chrono_literals;

// Binding to port 0 lets the system choose a free port. The socket goes out of scope on return,
// before the server binds the number.
std::uint16_t freeTcpPort()
{
    quorva::io::net::TCPSocket socket;
    socket.open();
    socket.bind(0);
    return socket.localPort();
}

// Polls every 20 ms for up to 15 s, because the effects awaited here happen on other threads. The
// condition is tried once more after the deadline, so a change during the last sleep still counts.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// Records the kinds of the client's events in order of arrival. The mutex lets a test read the
// list while events come in on another thread. take empties the list, so a later take sees only
// newer events; count leaves it as it is.
class Kinds : public quorva::util::Listener<UpdateEvent> {
public:
    void onEvent(const UpdateEvent& event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kinds.push_back(event.kind);
    }
    std::vector<std::int32_t> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::int32_t> kinds;
        kinds.swap(m_kinds);
        return kinds;
    }
    std::size_t count(std::int32_t kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::size_t n = 0;
        for (const std::int32_t k : m_kinds) {
            n += k == kind ? 1 : 0;
        }
        return n;
    }

private:
    std::mutex m_mutex;
    std::vector<std::int32_t> m_kinds;
};

// Gives each test a real server with a folder of its own and a client that is not yet connected.
// Tests call connect themselves, so they can also observe the events of connecting.
class ClientServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart; leftovers of an
        // earlier process with the same id are removed first.
        m_dir = std::filesystem::temp_directory_path() /
                ("quorva_client_e2e_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        startServer();
        m_client.addListener(&m_kinds);
    }
    void TearDown() override
    {
        // The client goes first, while its listener and the server still exist. The listener is
        // removed before m_kinds is destroyed, and the folder is deleted only after the server
        // that works in it is gone.
        m_client.disconnect();
        m_client.removeListener(&m_kinds);
        // The pointer is null if a test has reset it and the restart then failed.
        if (m_server) {
            m_server->stop();
        }
        m_server.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Each call takes new ports but keeps the folder, so a restarted server finds the files of the
    // one before. m_port and m_toolPort change too, and clients have to connect after this call.
    void startServer()
    {
        quorva::com::server::ServerOptions options;
        options.configPort = freeTcpPort();
        options.tirselPort = freeTcpPort();
        options.telnetPort = freeTcpPort();
        options.udpDestinationPort = freeTcpPort();
        options.udpLocalPort = freeTcpPort();
        options.workingDirectory = m_dir.string();
        m_port = options.configPort;
        m_toolPort = options.tirselPort;
        m_server = std::make_unique<quorva::com::server::Server>(options);
        m_server->start();
    }

    // The server starts listening on its own thread: a refused connect right after start is
    // tried again.
    static void connectWhenListening(Client& client, std::uint16_t port)
    {
        // Makes at most 101 attempts with 20 ms between them, about two seconds of waiting. Errors
        // other than a refused connect are passed on at once.
        for (int attempt = 0;; ++attempt) {
            try {
                client.connect("127.0.0.1", port);
                return;
            } catch (const quorva::com::client::ClientException& e) {
                // rfind with start position 0 tests for a prefix, so text after it does not
                // matter.
                const bool refused =
                    std::string(e.what()).rfind("Connecting to host failed.", 0) == 0;
                if (!refused || attempt == 100) {
                    throw;
                }
                std::this_thread::sleep_for(20ms);
            }
        }
    }
    void connect() { connectWhenListening(m_client, m_port); }

    std::filesystem::path m_dir;
    std::uint16_t m_port = 0;
    std::uint16_t m_toolPort = 0;
    std::unique_ptr<quorva::com::server::Server> m_server;
    // Declared before m_client, which holds its address, so it is destroyed after the client. The
    // 100 ms tick keeps the keep-alive test short.
    quorva::com::ConnectionTester m_tester{std::chrono::milliseconds(100)};
    Client m_client{&m_tester};
    Kinds m_kinds;
};

TEST_F(ClientServerTest, ConnectFetchesTheServersConfigurations)
{
    connect();
    EXPECT_EQ(m_client.state(), Client::Connected);
    // The 0 reports the connection; the configurations follow in a fixed order: camera 4, analyzer
    // 5, database 3, divider 8.
    EXPECT_EQ(m_kinds.take(), (std::vector<std::int32_t>{0, 4, 5, 3, 8}));
    EXPECT_EQ(m_client.imageWidth.load(), 640);
    EXPECT_EQ(m_client.imageHeight.load(), 480);
    ASSERT_NE(m_client.analyzerConfig().implementation, nullptr);
    EXPECT_EQ(m_client.analyzerConfig().implementation->name(), "SoftwarePolygonExtractor");
    EXPECT_EQ(m_client.databaseConfig().implementation->name(),
              quorva::database::ComparatorFactory::AdvancedName);
    m_client.sendSystemTime();
    EXPECT_EQ(m_client.state(), Client::Connected);
}

TEST_F(ClientServerTest, SettersReachTheServerAndComeBackOnTheNextConnect)
{
    connect();
    quorva::camera::CameraConfig camera = m_client.cameraConfig();
    camera.Gain = 9;
    camera.ThresholdLow = 100;
    m_client.setCameraConfig(camera);
    quorva::analysis::AnalyzerConfig analyzer = m_client.analyzerConfig();
    analyzer.MinPolygonSize = 2500;
    m_client.setAnalyzerConfig(analyzer);
    quorva::breakup::BreakupConfig divider;
    divider.Enabled = true;
    divider.MaxCutLength = 10737418;
    m_client.setBreakupConfig(divider);
    quorva::database::Database templates;
    std::vector<quorva::database::Template> list(2);
    list[0].ID = 4;
    list[1].ID = 5;
    templates.setTemplates(list);
    m_client.setDatabase(templates);
    quorva::database::DatabaseConfig config = m_client.databaseConfig();
    config.implementation = quorva::database::ComparatorFactory::singleton().find(
        quorva::database::ComparatorFactory::StereoName);
    m_client.setDatabaseConfig(config);
    quorva::database::comparators::StereoComparator stereo;
    stereo.MaxError = 4321;
    m_client.setDatabaseComparator(stereo);
    // The first five kinds come from connect. Each setter then adds one, in call order: camera 4,
    // analyzer 5, divider 8, database 3, database configuration 6, comparator 7.
    EXPECT_EQ(m_kinds.take(), (std::vector<std::int32_t>{0, 4, 5, 3, 8, 4, 5, 8, 3, 6, 7}));

    // The setters do not wait until the server has acted, so its side is polled.
    EXPECT_TRUE(eventually([&] { return m_server->camera().getConfig().Gain == 9; }));
    EXPECT_TRUE(
        eventually([&] { return m_server->analyzer().getConfig().MinPolygonSize == 2500; }));
    EXPECT_TRUE(eventually([&] { return m_server->divider().getConfig().Enabled; }));
    EXPECT_TRUE(eventually([&] {
        const auto comparator = m_server->database().comparatorCopy();
        // The cast gives null as long as another comparator is active, which counts as not yet.
        // The copy stays alive in comparator while p is used.
        const auto* p =
            dynamic_cast<const quorva::database::comparators::StereoComparator*>(comparator.get());
        return p != nullptr && p->MaxError == 4321;
    }));
    // Needs no polling: the templates were sent before the comparator on the same connection, and
    // the comparator has just been seen.
    EXPECT_EQ(m_server->database().templateCount(), 2);

    // A fresh client sees the server's values.
    m_client.disconnect();
    // This client has never been given the values above, so what it shows must have come from the
    // server.
    Client second(&m_tester);
    connectWhenListening(second, m_port);
    EXPECT_EQ(second.cameraConfig().Gain, 9);
    EXPECT_EQ(second.cameraConfig().ThresholdLow, 100);
    EXPECT_EQ(second.analyzerConfig().MinPolygonSize, 2500);
    EXPECT_EQ(second.breakupConfig().MaxCutLength, 10737418);
    EXPECT_EQ(second.database.templateCount(), 2);
    EXPECT_EQ(second.databaseConfig().implementation->name(),
              quorva::database::ComparatorFactory::StereoName);
    second.disconnect();
}

TEST_F(ClientServerTest, StreamingSelectionDeliversImagesAndFrames)
{
    connect();
    m_kinds.take();
    // 15 is 1 + 2 + 4 + 8: original image, binarized image, frame and matchings.
    m_client.setStreamingConfig(15);
    ASSERT_TRUE(eventually([&] {
        // The client's receiving side changes these members, so they are read under dataLock, and
        // the lock is released between polls.
        quorva::concurrent::Lock lock(m_client.dataLock);
        return m_client.streamingMask == 15;
    }));
    // Two events show that the stream goes on and is not a single answer to the request.
    EXPECT_TRUE(eventually([&] { return m_kinds.count(UpdateEvent::NewData) >= 2; }));
    {
        quorva::concurrent::Lock lock(m_client.dataLock);
        EXPECT_EQ(m_client.originalImage.width(), 640);
        EXPECT_EQ(m_client.binarizedImage.height(), 480);
        EXPECT_EQ(m_client.frame.ObjectCount, 0); // the still image is black
    }
    // Only the binarized image is left in the selection.
    m_client.setStreamingConfig(2);
    EXPECT_TRUE(eventually([&] {
        quorva::concurrent::Lock lock(m_client.dataLock);
        return m_client.streamingMask == 2;
    }));
}

TEST_F(ClientServerTest, ServerLogsAreMirroredAndUpdated)
{
    connect();
    m_client.setServerLogging(true);
    // Switching the logging on replaces the mirrored logs as a whole, once; later entries arrive
    // one at a time.
    ASSERT_TRUE(eventually([&] { return m_kinds.count(UpdateEvent::ServerLogsReplaced) == 1; }));
    ASSERT_EQ(m_client.state(), Client::Connected);
    ASSERT_GT(m_client.serverLogSnapshot().loggers.size(), 0u);

    // The divider logs "Config changed." on the server, which pushes it as LogUpdate.
    quorva::breakup::BreakupConfig divider;
    divider.Enabled = true;
    m_client.setBreakupConfig(divider);
    EXPECT_TRUE(eventually([&] {
        for (const auto& logger : m_client.serverLogSnapshot().loggers) {
            for (const auto& entry : logger.entries) {
                if (entry.text == "Config changed." && logger.name == "Polygon Divider") {
                    return true;
                }
            }
        }
        return false;
    }));
    m_client.setServerLogging(false);
    // Switching it off replaces the logs again, so the total rises to two.
    EXPECT_TRUE(eventually([&] { return m_kinds.count(UpdateEvent::ServerLogsReplaced) == 2; }));
    EXPECT_EQ(m_client.state(), Client::Connected);
}

TEST_F(ClientServerTest, KeepAliveHoldsTheConnectionAndAStoppedServerIsNoticed)
{
    connect();
    m_kinds.take();
    std::this_thread::sleep_for(500ms); // several keep-alive ticks of the 100 ms clock
    EXPECT_EQ(m_client.state(), Client::Connected);

    // Only the server is stopped; the client has to notice the loss without a call from the test.
    m_server->stop();
    ASSERT_TRUE(eventually([&] { return m_client.state() == Client::Disconnected; }));
    // One event for the loss, and none from the keep-alive messages before it.
    EXPECT_EQ(m_kinds.take(), (std::vector<std::int32_t>{0}));
    m_server.reset();

    startServer();
    connect();
    EXPECT_EQ(m_client.state(), Client::Connected);
    // The reused client fetches everything again, just as on its first connect.
    EXPECT_EQ(m_kinds.take(), (std::vector<std::int32_t>{0, 4, 5, 3, 8}));
}

// A grey camera-sized image with one white rectangle.
std::shared_ptr<const quorva::image::Image> rectangleImage(int x0, int y0, int w, int h)
{
    // The image starts cleared, so the rectangle is the only bright area.
    auto image = std::make_shared<quorva::image::Image>(
        640, 480, 1, quorva::image::Image::FormatGrey, quorva::image::Image::ColourSpaceGrey,
        quorva::image::Image::Init::Cleared);
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            // One byte per pixel, row by row: (200, 150) is byte 150 * 640 + 200 = 96200. The
            // rectangle is not clipped, so callers must keep it inside 640 x 480.
            image->data()[y * 640 + x] = 255;
        }
    }
    return image;
}

TEST_F(ClientServerTest, TestToolModeSendsImagesAndAsksWhetherTheyAreInUse)
{
    Client tool(Client::Mode::TestTool, &m_tester);
    Kinds kinds;
    tool.addListener(&kinds);
    connectWhenListening(tool, m_toolPort);
    EXPECT_EQ(tool.state(), Client::Connected);
    EXPECT_EQ(kinds.take(), (std::vector<std::int32_t>{0})); // nothing fetched
    EXPECT_EQ(tool.imageWidth.load(), 640);

    // The selection goes out before the image, so that it already applies to the one Stream this
    // image brings.
    tool.setStreamingConfig(15);
    tool.setCameraSource(rectangleImage(200, 150, 160, 100));
    ASSERT_TRUE(eventually([&] { return kinds.count(UpdateEvent::NewData) >= 1; }));
    const quorva::com::client::FrameData data = tool.frameData();
    EXPECT_EQ(data.streamingMask, 15);
    // The white rectangle is the only object to be found.
    EXPECT_EQ(data.frame.ObjectCount, 1);
    EXPECT_EQ(data.originalImage.width(), 640);
    // One Stream per image: later frames of the same image bring nothing.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(kinds.count(UpdateEvent::NewData), 1u);

    EXPECT_TRUE(tool.requestImageOverridden());
    // The server's still-image camera has no source of its own to go back to: it stays
    // overridden, and the exchange leaves the connection up.
    tool.imageOverridden.store(false);
    tool.unsetCameraSource();
    // The flag was cleared just before, so true can only come from a new answer of the server.
    EXPECT_TRUE(tool.requestImageOverridden());
    EXPECT_EQ(tool.state(), Client::Connected);

    tool.disconnect();
    // 2 is the single NewData event, 0 the disconnect.
    EXPECT_EQ(kinds.take(), (std::vector<std::int32_t>{2, 0}));
    // Not connected: nothing is asked, the last answer stays.
    tool.imageOverridden.store(false);
    EXPECT_FALSE(tool.requestImageOverridden());
    tool.setCameraSource(rectangleImage(0, 0, 10, 10));
    // kinds is declared after tool and is destroyed before it, so it has to be taken off the
    // listener list here.
    tool.removeListener(&kinds);
}

} // namespace
