// The protocol client against the real quorva_server program on its fixed ports (run in a
// network namespace of its own by run-in-netns.sh): the test tool's connect, a server stopped
// with SIGSTOP, a server killed under a request, and an idle connection.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/Client.h"
#include "client/ClientException.h"
#include "tests/integration/ServerProcess.h"
#include "tests/server/ServerHarness.h"
#include "vision/database/Database.h"
#include "vision/database/Template.h"
#include "vision/logging/LogEvent.h"
#include "vision/logging/Logging.h"

namespace {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;
using quorva::test::ServerProcess;
using namespace std::chrono_literals;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts the notices of each kind; waits for a count.
class Notices : public quorva::util::Listener<UpdateEvent> {
public:
    void onEvent(const UpdateEvent& event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kinds.push_back(event.kind);
        m_changed.notify_all();
    }
    std::size_t count(std::int32_t kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<std::size_t>(std::count(m_kinds.begin(), m_kinds.end(), kind));
    }
    bool waitFor(std::int32_t kind, std::size_t n, std::chrono::seconds limit = 20s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] {
            return static_cast<std::size_t>(std::count(m_kinds.begin(), m_kinds.end(), kind)) >= n;
        });
    }
    std::vector<std::int32_t> kinds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_kinds;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::int32_t> m_kinds;
};

// The "Client" logger's lines of this process.
class ClientLog : public quorva::util::Listener<quorva::logging::LogEvent> {
public:
    ClientLog() { quorva::logging::Logging::singleton().addListener(this); }
    ~ClientLog() override { quorva::logging::Logging::singleton().removeListenerAndWait(this); }
    void onEvent(const quorva::logging::LogEvent& event) override
    {
        if (event.loggerName == nullptr || *event.loggerName != "Client" ||
            event.entry == nullptr) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += event.entry->text + "\n";
    }
    std::string text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

// A grey camera-sized image with one white rectangle.
std::shared_ptr<const quorva::image::Image> rectangleImage()
{
    auto image = std::make_shared<quorva::image::Image>(
        640, 480, 1, quorva::image::Image::FormatGrey, quorva::image::Image::ColourSpaceGrey,
        quorva::image::Image::Init::Cleared);
    for (int y = 150; y < 250; ++y) {
        for (int x = 200; x < 360; ++x) {
            image->data()[y * 640 + x] = 255;
        }
    }
    return image;
}

// The process state letter from /proc (T while stopped).
char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

// Signals take a moment to land: true once the process shows that state.
bool waitForState(pid_t pid, char state)
{
    for (int i = 0; i < 500; ++i) {
        if (processState(pid) == state) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class ClientProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quorva::logging::Logging::singleton().setLogToConsole(false);
        m_dir = quorva::test::freshFolder(
            std::string("client_process_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::unique_ptr<ServerProcess> launch()
    {
        auto process = std::make_unique<ServerProcess>(QUORVA_SERVER_PROGRAM, m_dir);
        EXPECT_TRUE(process->started());
        EXPECT_TRUE(process->waitForOutput("started."));
        return process;
    }

    // The program listens on its own threads: a refused connect right after start is retried.
    static void connect(Client& client)
    {
        for (int attempt = 0;; ++attempt) {
            try {
                client.connect("127.0.0.1");
                return;
            } catch (const quorva::com::client::ClientException& e) {
                if (std::string(e.what()).rfind("Connecting to host failed.", 0) != 0 ||
                    attempt == 200) {
                    throw;
                }
                std::this_thread::sleep_for(25ms);
            }
        }
    }

    std::filesystem::path m_dir;
    quorva::com::ConnectionTester m_tester{std::chrono::milliseconds(200)};
};

TEST_F(ClientProcessTest, TestToolConnectSendsAnImageAndGetsExactlyItsStream)
{
    auto server = launch();
    Client tool(Client::Mode::TestTool, &m_tester);
    Notices notices;
    tool.addListener(&notices);
    connect(tool); // the test-tool port, hello and version check
    EXPECT_EQ(tool.state(), Client::Connected);
    EXPECT_EQ(notices.kinds(), (std::vector<std::int32_t>{UpdateEvent::ConnectionChanged}));
    EXPECT_EQ(tool.imageWidth.load(), 640);
    EXPECT_EQ(tool.imageHeight.load(), 480);

    // The configuration client is served on its own port alongside, as before.
    Client dolvane(&m_tester);
    Notices configNotices;
    dolvane.addListener(&configNotices);
    connect(dolvane);
    EXPECT_EQ(configNotices.kinds(), (std::vector<std::int32_t>{0, 4, 5, 3, 8}));

    tool.setStreamingConfig(15);
    tool.setCameraSource(rectangleImage());
    ASSERT_TRUE(notices.waitFor(UpdateEvent::NewData, 1));
    const quorva::com::client::FrameData data = tool.frameData();
    EXPECT_EQ(data.streamingMask, 15);
    EXPECT_EQ(data.frame.ObjectCount, 1);
    EXPECT_EQ(data.originalImage.width(), 640);
    EXPECT_EQ(data.binarizedImage.height(), 480);
    // The camera keeps analysing the same image; none of those frames is pushed again.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(notices.count(UpdateEvent::NewData), 1u);

    EXPECT_TRUE(tool.requestImageOverridden());
    tool.unsetCameraSource();
    // The program's camera is the still-image camera: it has no image source of its own to go
    // back to and keeps answering 1; the exchange works and the connection stays.
    tool.imageOverridden.store(false);
    EXPECT_TRUE(tool.requestImageOverridden());
    EXPECT_EQ(tool.state(), Client::Connected);
    EXPECT_EQ(dolvane.state(), Client::Connected);

    tool.disconnect();
    dolvane.disconnect();
    tool.removeListener(&notices);
    dolvane.removeListener(&configNotices);
    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

// While the program is stopped no call waits for it: every setter, the sends and the logging
// switch come back although nothing is read (a send time-out of a minute would show a wait as a
// hang). Resumed, the program takes everything in order and the receive thread goes on reading.
TEST_F(ClientProcessTest, AStoppedServerHoldsUpNoCallAndIsServedAgainWhenResumed)
{
    auto server = launch();
    Client client(&m_tester);
    Client::Timeouts timeouts;
    timeouts.sendMillis = 60000;
    client.setTimeouts(timeouts);
    Notices notices;
    client.addListener(&notices);
    connect(client);
    client.setStreamingConfig(15);
    ASSERT_TRUE(notices.waitFor(UpdateEvent::NewData, 1));

    // 32 templates of 1024 points: a body larger than what the socket buffers take.
    quorva::database::Database big = client.database;
    std::vector<quorva::database::Template> templates(32);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        templates[i].ID = static_cast<std::int32_t>(i + 1);
        templates[i].Polygon = quorva::analysis::Polygon(1024);
    }
    big.setTemplates(templates);

    server->signal(SIGSTOP);
    ASSERT_TRUE(waitForState(server->pid(), 'T'));
    std::vector<std::pair<std::string, std::function<void()>>> calls{
        {"setDatabase",
         [&] {
             client.setDatabase(big);
             client.setDatabase(big);
         }},
        {"setCameraConfig",
         [&] {
             auto camera = client.cameraConfig();
             camera.Gain = 7;
             client.setCameraConfig(camera);
         }},
        {"setAnalyzerConfig",
         [&] {
             auto analyzer = client.analyzerConfig();
             analyzer.MinPolygonSize = 1234;
             client.setAnalyzerConfig(analyzer);
         }},
        {"setBreakupConfig",
         [&] {
             auto divider = client.breakupConfig();
             divider.Enabled = true;
             client.setBreakupConfig(divider);
         }},
        {"setDatabaseConfig", [&] { client.setDatabaseConfig(client.databaseConfig()); }},
        {"setDatabaseComparator",
         [&] {
             const auto comparator = client.database.comparatorCopy();
             client.setDatabaseComparator(*comparator);
         }},
        {"setStreamingConfig", [&] { client.setStreamingConfig(15); }},
        {"sendSystemTime", [&] { client.sendSystemTime(); }},
        {"sendConfiguration", [&] { client.sendConfiguration(); }},
        {"setServerLogging", [&] { client.setServerLogging(true); }},
    };
    std::vector<std::pair<std::string, double>> durations;
    std::future<void> all = std::async(std::launch::async, [&] {
        for (const auto& [name, call] : calls) {
            const auto start = std::chrono::steady_clock::now();
            call();
            durations.emplace_back(name, std::chrono::duration<double, std::milli>(
                                             std::chrono::steady_clock::now() - start)
                                             .count());
        }
    });
    const bool returned = all.wait_for(20s) == std::future_status::ready;
    EXPECT_TRUE(returned) << "a call waited for the stopped server";
    EXPECT_EQ(processState(server->pid()), 'T'); // all of it while the program was stopped
    std::this_thread::sleep_for(1s);             // keep-alives queue up meanwhile
    server->signal(SIGCONT);
    all.wait();
    for (const auto& [name, millis] : durations) {
        std::printf("%s returned after %.2f ms\n", name.c_str(), millis);
    }

    // The logging answer comes once the program has read everything before it.
    ASSERT_TRUE(notices.waitFor(UpdateEvent::ServerLogsReplaced, 1, 60s));
    const std::size_t frames = notices.count(UpdateEvent::NewData);
    EXPECT_TRUE(notices.waitFor(UpdateEvent::NewData, frames + 3));
    EXPECT_EQ(client.state(), Client::Connected);
    EXPECT_EQ(client.lastFailure(), "");

    // What was set while stopped arrived.
    client.disconnect();
    Client second(&m_tester);
    connect(second);
    EXPECT_EQ(second.cameraConfig().Gain, 7);
    EXPECT_EQ(second.analyzerConfig().MinPolygonSize, 1234);
    EXPECT_TRUE(second.breakupConfig().Enabled);
    EXPECT_EQ(second.database.templateCount(), 32);
    second.disconnect();
    client.removeListener(&notices);
    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

// A request waiting for its answer when the program dies ends with the closed connection's
// error, never with the answer time-out; the reason stays for the GUI.
TEST_F(ClientProcessTest, ARequestEndsWithTheConnectionWhenTheServerDiesUnderIt)
{
    auto server = launch();
    Client tool(Client::Mode::TestTool, &m_tester);
    connect(tool);
    ClientLog log;
    server->signal(SIGSTOP);
    ASSERT_TRUE(waitForState(server->pid(), 'T'));
    std::future<bool> asked =
        std::async(std::launch::async, [&] { return tool.requestImageOverridden(); });
    std::this_thread::sleep_for(300ms); // the request is in the program's socket, unread
    server->signal(SIGKILL);
    ASSERT_EQ(asked.wait_for(20s), std::future_status::ready);
    asked.get();
    EXPECT_EQ(tool.state(), Client::Disconnected);
    const std::string reason = tool.lastFailure();
    EXPECT_TRUE(reason == "Connection closed by peer." ||
                reason == "Couldn't read data. Details: Connection reset by peer")
        << reason;
    EXPECT_EQ(log.text().find("Timeout while waiting for response."), std::string::npos)
        << log.text();
    server->waitForExit();
}

// With auto-save every minute, a connected client that changes nothing (keep-alives, the
// connect's queries, the system time, a streaming selection) leaves config.xml alone.
TEST_F(ClientProcessTest, AnIdleConnectedClientCausesNoAutoSave)
{
    {
        auto first = launch();
        first->signal(SIGTERM);
        ASSERT_EQ(first->waitForExit(), 0);
    }
    std::string config = readFile(m_dir / "config.xml");
    const std::string interval = "<AutoSaveInterval>3</AutoSaveInterval>";
    const std::size_t at = config.find(interval);
    ASSERT_NE(at, std::string::npos);
    config.replace(at, interval.size(), "<AutoSaveInterval>1</AutoSaveInterval>");
    std::ofstream(m_dir / "config.xml", std::ios::trunc) << config;

    auto server = launch();
    struct stat before {};
    ASSERT_EQ(::stat((m_dir / "config.xml").c_str(), &before), 0);
    Client client(&m_tester);
    connect(client);
    client.sendSystemTime();
    client.setStreamingConfig(4);
    // The auto-save looks at every keep-alive tick of the program, so a minute and a margin.
    std::this_thread::sleep_for(75s);
    EXPECT_EQ(client.state(), Client::Connected);
    struct stat after {};
    ASSERT_EQ(::stat((m_dir / "config.xml").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // a save writes a new file and renames it over
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(server->output().find("Config saved."), std::string::npos) << server->output();
    client.disconnect();
    server->signal(SIGTERM);
    EXPECT_EQ(server->waitForExit(), 0);
}

} // namespace
