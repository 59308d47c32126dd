/*
 * Drives a real client over loopback sockets against a scripted server and checks what it stores,
 * sends, logs and reports. A test usually connects, clears the recorded events, triggers one thing
 * and then waits for an event or for a message to reach the server. Sending and receiving run on
 * threads of the client, so results are awaited instead of read at once, and shared images and
 * frames are read under dataLock. Much of the later part feeds the client malformed, stalled,
 * oversized or unasked messages and checks that the connection ends or the data is dropped without
 * harming its stored copies.
 */
#include "client/Client.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "client/ClientException.h"
#include "client/messages/ConfigLogging.h"
#include "tests/client/protocol/FakeServer.h"
#include "tests/vision/net/SilentPort.h"
#include "vision/Version.h"
#include "vision/concurrent/Lock.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/io/serialization/ConfigurationBody.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/StreamingFlagsBody.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"
#include "vision/logging/LogText.h"
#include "vision/logging/Logging.h"

namespace {

using quorva::com::client::Client;
using quorva::com::client::ClientException;
using quorva::com::client::UpdateEvent;
using quorva::test::FakeServer;
namespace ser = quorva::io::serialization;
using namespace std::chrono_literals;

// Records every update event with the connection state seen at that moment.
class Recorder : public quorva::util::Listener<UpdateEvent> {
public:
    // May run on a thread of the client as well as on the test's own, hence the mutex. The state
    // is read during the callback, so a test can tell whether the client had already switched
    // state when it announced the change.
    void onEvent(const UpdateEvent& event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        kinds.push_back(event.kind);
        states.push_back(event.source->state());
        m_changed.notify_all();
    }
    // Returns a copy, so the caller can compare it while further events arrive.
    std::vector<std::int32_t> snapshot()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return kinds;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        kinds.clear();
        states.clear();
    }
    // Counts the events of this kind since the last clear(), including those that came before the
    // call, so an event that was quicker than the test is not missed. For the same reason clear()
    // belongs before the action that triggers the event. Returns false at the time-out.
    bool waitFor(std::int32_t kind, std::size_t count = 1, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            std::size_t seen = 0;
            for (const std::int32_t k : kinds) {
                seen += k == kind ? 1 : 0;
            }
            return seen >= count;
        });
    }
    std::vector<std::int32_t> kinds;
    std::vector<std::int32_t> states;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Catches the "Client" logger's lines.
class LogLines : public quorva::util::Listener<quorva::logging::LogEvent> {
public:
    // Listens on the process-wide registry, where the client logs. The destructor uses the waiting
    // form of removal because a client thread may still be delivering a line, and the members must
    // outlive that call.
    LogLines() { quorva::logging::Logging::singleton().addListener(this); }
    ~LogLines() override { quorva::logging::Logging::singleton().removeListenerAndWait(this); }
    void onEvent(const quorva::logging::LogEvent& event) override
    {
        if (*event.loggerName != "Client") {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // Level and text are joined with one blank, as in "INFO Connecting to server...", and the
        // tests compare against this form.
        lines.push_back(std::string(quorva::logging::levelName(event.entry->level)) + " " +
                        event.entry->text);
    }
    // Returns a copy and leaves the lines in place, so repeated calls see everything since
    // construction. Tests that expect a warning exactly once over several steps depend on this.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return lines;
    }
    // Compares whole lines. Tests that know just the start of a line search the result of take()
    // with a prefix check instead.
    bool contains(const std::string& line)
    {
        for (const std::string& l : take()) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> lines;
};

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_client.addListener(&m_events);
        // Short limits keep a failing test from hanging for long. The body deadline is not set
        // here and keeps its default.
        Client::Timeouts timeouts;
        timeouts.connectMillis = 2000;
        timeouts.helloMillis = 2000;
        timeouts.sendMillis = 2000;
        m_client.setTimeouts(timeouts);
    }
    void TearDown() override
    {
        // Disconnecting comes first, while the recorder can still take the resulting event. The
        // recorder is declared after the client and so is destroyed before it; without the removal
        // the client would hold a dangling listener.
        m_client.disconnect();
        m_client.removeListener(&m_events);
    }

    void connectTo(FakeServer& server) { m_client.connect("127.0.0.1", server.port()); }

    // Turns the outcome into a string: the exception's text, or "connected", which matches none of
    // the expected errors and so fails the comparison.
    std::string connectError(FakeServer& server)
    {
        try {
            connectTo(server);
        } catch (const ClientException& e) {
            return e.what();
        }
        return "connected";
    }

    // A clock of its own, so the keep-alive of these tests does not wait two seconds.
    quorva::com::ConnectionTester m_tester{std::chrono::milliseconds(50)};
    // Declared after the tester it points to, so it is destroyed before it.
    Client m_client{&m_tester};
    Recorder m_events;
};

TEST_F(ClientTest, ConnectFetchesTheFourConfigurationsAndNotifiesInOrder)
{
    FakeServer::Options options;
    options.imageWidth = 320;
    options.imageHeight = 240;
    FakeServer server(options);
    server.camera.Gain = 9;
    server.analyzer.MinPolygonSize = 2000;
    server.divider.Enabled = true;
    quorva::database::DatabaseConfig stereo;
    // The stereo implementation is looked up by name, so the test does not depend on its number in
    // the factory.
    stereo.implementation = quorva::database::ComparatorFactory::singleton().find(
        quorva::database::ComparatorFactory::StereoName);
    server.templates.setConfig(stereo);
    quorva::database::comparators::StereoComparator strict;
    strict.MaxError = 1234;
    server.templates.setComparatorConfig(strict);
    quorva::database::Template templ;
    templ.ID = 17;
    server.templates.setTemplates(std::vector<quorva::database::Template>{templ});

    connectTo(server);

    EXPECT_EQ(m_client.state(), Client::Connected);
    // 0 is the connection change, followed by camera (4), analyzer (5), database (3) and breakup
    // (8). They are there as soon as connect returns, so no wait is needed.
    EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{0, 4, 5, 3, 8}));
    // The connection event goes out when the state already reads Connected, so a listener may use
    // the client from its callback.
    EXPECT_EQ(m_events.states.front(), Client::Connected);
    EXPECT_EQ(m_client.imageWidth.load(), 320);
    EXPECT_EQ(m_client.imageHeight.load(), 240);
    EXPECT_EQ(m_client.cameraConfig().Gain, 9);
    EXPECT_EQ(m_client.analyzerConfig().MinPolygonSize, 2000);
    EXPECT_TRUE(m_client.breakupConfig().Enabled);
    EXPECT_EQ(m_client.databaseConfig().implementation, stereo.implementation);
    EXPECT_EQ(m_client.database.templateCount(), 1);
    EXPECT_EQ(m_client.database.templates().front().ID, 17);
    {
        // Images belong to the receive thread as well and are read under dataLock. The image
        // already has the server's size before a stream has arrived. The block releases the lock
        // before the database calls below.
        quorva::concurrent::Lock lock(m_client.dataLock);
        EXPECT_EQ(m_client.binarizedImage.width(), 320);
        EXPECT_EQ(m_client.binarizedImage.height(), 240);
    }
    // The fetched comparator must have the server's kind as well as its parameters; the cast gives
    // null for another kind.
    const auto comparator = m_client.database.comparatorCopy();
    const auto* copied =
        dynamic_cast<const quorva::database::comparators::StereoComparator*>(comparator.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->MaxError, 1234);
}

TEST_F(ClientTest, ConnectFailuresAreClientExceptionsWithoutEvents)
{
    const quorva::Version& v = quorva::Version::singleton();
    struct Row {
        const char* name;
        FakeServer::Options options;
        std::string expectedPrefix;
    };
    // Builds options for a server that sends the given bytes as its greeting. The versions in the
    // rows are computed from the running one, so the table stays valid when the version number
    // changes.
    const auto sending = [](std::vector<std::uint8_t> hello, bool closeAfterHello = false) {
        FakeServer::Options options;
        options.hello = std::move(hello);
        options.closeAfterHello = closeAfterHello;
        return options;
    };
    std::vector<Row> rows;
    rows.push_back(
        {"wrong major version",
         sending(FakeServer::helloBytes(v.major() + 1, v.minor(), v.patch(), 0, 640, 480)),
         "Wrong server version. Please install a compatible server or update the "
         "Dolvane client."});
    rows.push_back(
        {"wrong patch",
         sending(FakeServer::helloBytes(v.major(), v.minor(), v.patch() + 1, 0, 640, 480)),
         "Wrong server version."});
    // Ten bytes are too few for a greeting, and the close makes the read fail at once instead of
    // running into the time-out.
    rows.push_back({"short hello then close", sending(std::vector<std::uint8_t>(10, 1), true),
                    "Couldn't read data."});
    rows.push_back({"negative image width",
                    sending(FakeServer::helloBytes(v.major(), v.minor(), v.patch(), 0, -1, 480)),
                    "Invalid image size"});
    // Both sides fit in 16 bits, but together they make over a thousand million pixels, so the
    // check has to look at the size as a whole and not just at the sign.
    rows.push_back(
        {"oversized image",
         sending(FakeServer::helloBytes(v.major(), v.minor(), v.patch(), 0, 32767, 32767)),
         "Invalid image size"});
    // The greeting is fine here, so the failure comes later, while the configurations are being
    // fetched.
    FakeServer::Options stalled;
    stalled.answerRequests = false;
    rows.push_back({"no answers", stalled, "Timeout while waiting for response."});

    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_events.clear();
        FakeServer server(row.options);
        const std::string error = connectError(server);
        // A search that may match at position 0 alone is a starts-with test; details after the
        // prefix are left open.
        EXPECT_EQ(error.rfind(row.expectedPrefix, 0), 0u) << error;
        EXPECT_EQ(m_client.state(), Client::Disconnected);
        // A failed connect is reported by the exception alone. This holds for the last row too,
        // where the greeting had already been accepted.
        EXPECT_TRUE(m_events.snapshot().empty());
    }
}

TEST_F(ClientTest, WrongVersionLogsTheSequenceAndKeepsTheServerImageSize)
{
    const quorva::Version& v = quorva::Version::singleton();
    // The greeting differs in its minor version and carries an unusual image size, so a size of
    // 800 x 600 can have come from nowhere else.
    FakeServer server({FakeServer::helloBytes(v.major(), v.minor() + 1, v.patch(), 0, 800, 600)});
    LogLines log;
    connectError(server);
    // The size is taken over before the version is refused, and it stays after the connection has
    // been ended.
    EXPECT_EQ(m_client.imageWidth.load(), 800);
    EXPECT_EQ(m_client.imageHeight.load(), 600);
    const std::vector<std::string> lines = log.take();
    const std::vector<std::string> expected{
        "INFO Connecting to server...", "INFO Disconnecting from server...",
        "FINE Disconnected from server.",
        "FATAL Error sending request. Wrong server version. Please install a compatible server "
        "or update the Dolvane client."};
    // The whole list is compared, so an extra line or another order fails. The FATAL line comes
    // last, after the connection has been closed.
    EXPECT_EQ(lines, expected);
}

TEST_F(ClientTest, AnotherBuildNumberIsAccepted)
{
    const quorva::Version& v = quorva::Version::singleton();
    // Major, minor and patch decide whether a server fits; the build number may differ.
    FakeServer server(
        {FakeServer::helloBytes(v.major(), v.minor(), v.patch(), v.build() + 7, 640, 480)});
    connectTo(server);
    EXPECT_EQ(m_client.state(), Client::Connected);
}

TEST_F(ClientTest, HostNamesAreLookedUpAndUnreachableHostsFail)
{
    {
        FakeServer server;
        m_client.connect("localhost", server.port());
        EXPECT_EQ(m_client.state(), Client::Connected);
        m_client.disconnect();
    }
    std::uint16_t port = 0;
    {
        FakeServer closed; // its port is free again once it is gone
        port = closed.port();
        // Nothing listens on the port after this, so connecting to the noted number is refused at
        // once and needs no time-out.
        closed.drop();
    }
    // The first host exists but refuses the connection, the second cannot be looked up, as the
    // "invalid" domain is reserved for names that never resolve. Both failures carry the same
    // introduction.
    for (const char* host : {"127.0.0.1", "no-such-host.invalid"}) {
        SCOPED_TRACE(host);
        try {
            m_client.connect(host, port);
            ADD_FAILURE() << "connected";
        } catch (const ClientException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Connecting to host failed. Details: ", 0), 0u)
                << e.what();
            // The text of the exception is also kept in lastFailure, for callers that did not
            // catch it themselves.
            EXPECT_EQ(m_client.lastFailure(), e.what());
        }
        EXPECT_EQ(m_client.state(), Client::Disconnected);
    }
}

// A host that drops the attempt: the connect gives up at its time-out, or at once when the
// program disconnects from another thread (the user gives up).
TEST_F(ClientTest, ASilentHostFailsAfterTheConnectTimeoutOrAtADisconnect)
{
    quorva::test::SilentPort silent;
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "disconnect" : "time-out");
        Client::Timeouts timeouts;
        // With 60 seconds the connect could not time out within the 30 seconds waited below, so in
        // that pass just the disconnect can end it.
        timeouts.connectMillis = stop ? 60000 : 300;
        m_client.setTimeouts(timeouts);
        // connect blocks its caller, so it runs on a thread of its own and leaves the test free to
        // disconnect.
        std::future<std::string> done = std::async(std::launch::async, [&] {
            try {
                m_client.connect("127.0.0.1", silent.port());
            } catch (const ClientException& e) {
                return std::string(e.what());
            }
            return std::string("connected");
        });
        if (stop) {
            // Gives the other thread time to get into the connect, so that the disconnect meets a
            // running attempt.
            std::this_thread::sleep_for(300ms);
            m_client.disconnect();
        }
        ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
        // The two passes end with different reasons, which shows that the disconnect was not taken
        // for a time-out.
        EXPECT_EQ(done.get(), std::string("Connecting to host failed. Details: ") +
                                  (stop ? "Interrupted function call" : "Connection timed out"));
        EXPECT_EQ(m_client.state(), Client::Disconnected);
        EXPECT_TRUE(m_events.snapshot().empty());
    }
}

TEST_F(ClientTest, TestToolModeConnectsWithoutFetchingAndFollowsTheOverride)
{
    Client tool(Client::Mode::TestTool, &m_tester);
    Recorder events;
    tool.addListener(&events);
    FakeServer server;
    tool.connect("127.0.0.1", server.port());
    EXPECT_EQ(tool.state(), Client::Connected);
    // In this mode the connection event stands alone: no configuration is fetched, so none is
    // announced.
    EXPECT_EQ(events.snapshot(), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(tool.imageWidth.load(), 640);

    auto image =
        std::make_shared<quorva::image::Image>(3, 2, 1, 0, 0, quorva::image::Image::Init::Cleared);
    image->data()[4] = 77;
    tool.setCameraSource(image);
    // This request waits for the server's answer, which reflects the image set just before, so the
    // two messages are handled in the order of the calls.
    EXPECT_TRUE(tool.requestImageOverridden());
    tool.unsetCameraSource();
    EXPECT_FALSE(tool.requestImageOverridden());
    tool.setCameraSource(nullptr); // nothing to send

    std::vector<std::string> names;
    for (const FakeServer::Received& r : server.received()) {
        // Keep-alives arrive at times the test does not control and would make the list of names
        // unpredictable.
        if (r.name != "TestConnection") {
            names.push_back(r.name);
        }
    }
    // Four messages for five calls: the null image sent nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"SetCameraSource", "GetCamImgOverridden",
                                               "UnsetCameraSource", "GetCamImgOverridden"}));
    // The expected bytes come from the same image writer, so the message body must be the plain
    // image with no fields around it.
    ser::MemorySink sink;
    ser::BinaryWriter writer(sink);
    ser::writeImage(writer, *image);
    EXPECT_EQ(server.received().front().body, sink.take());
    EXPECT_EQ(events.snapshot(), (std::vector<std::int32_t>{0}));
    // The recorder is declared after the client and is destroyed first, so the connection is ended
    // and the listener removed while both still exist.
    tool.disconnect();
    tool.removeListener(&events);
}

TEST_F(ClientTest, TestToolModeRefusesAnotherServerVersion)
{
    const quorva::Version& v = quorva::Version::singleton();
    Client tool(Client::Mode::TestTool, &m_tester);
    // Leaving out the fetch does not leave out the version check: this mode refuses a server with
    // another minor version with the same text.
    FakeServer server({FakeServer::helloBytes(v.major(), v.minor() + 1, v.patch(), 0, 640, 480)});
    try {
        tool.connect("127.0.0.1", server.port());
        ADD_FAILURE() << "connected";
    } catch (const ClientException& e) {
        EXPECT_EQ(std::string(e.what()), "Wrong server version. Please install a compatible "
                                         "server or update the Dolvane client.");
    }
    EXPECT_EQ(tool.state(), Client::Disconnected);
}

TEST_F(ClientTest, SettersStoreSendAndNotify)
{
    FakeServer server;
    connectTo(server);
    m_events.clear();

    quorva::camera::CameraConfig camera;
    camera.Gain = 5;
    m_client.setCameraConfig(camera);
    quorva::analysis::AnalyzerConfig analyzer;
    analyzer.MaxPolygonSize = 50000;
    m_client.setAnalyzerConfig(analyzer);
    quorva::breakup::BreakupConfig divider;
    divider.MaxCutLength = 42;
    m_client.setBreakupConfig(divider);
    // Starts from the stored configuration, so the implementation is the one field that changes.
    quorva::database::DatabaseConfig config = m_client.databaseConfig();
    config.implementation = quorva::database::ComparatorFactory::singleton().find(
        quorva::database::ComparatorFactory::StereoName);
    m_client.setDatabaseConfig(config);
    // The stereo parameters follow the switch to the stereo implementation, so they fit the
    // comparator selected at that moment.
    quorva::database::comparators::StereoComparator stereo;
    stereo.MaxError = 999;
    m_client.setDatabaseComparator(stereo);
    m_client.setStreamingConfig(15);
    m_client.sendSystemTime();

    // Seven calls but five events: camera, analyzer, breakup, database configuration and
    // comparator. The streaming setting and the system time announce nothing. The events can be
    // read without waiting because they are raised within the calls.
    EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{4, 5, 8, 6, 7}));
    for (const char* name :
         {"SetCameraConfig", "SetAnalyzerConfig", "SetBreakupConfig", "SetDatabaseConfig",
          "SetDatabaseComparator", "ConfigStreaming", "SetSystemTime"}) {
        SCOPED_TRACE(name);
        // The messages, unlike the events, go out on another thread, so their arrival has to be
        // awaited.
        EXPECT_TRUE(server.waitFor(name));
    }
    EXPECT_EQ(m_client.cameraConfig().Gain, 5);
    EXPECT_EQ(m_client.breakupConfig().MaxCutLength, 42);
    EXPECT_EQ(m_client.state(), Client::Connected);
    // The comparator body went out in the stereo layout: MaxError only.
    const auto received = server.received();
    for (const auto& r : received) {
        if (r.name == "SetDatabaseComparator") {
            // 999 is 0x03E7, written as a 32-bit number with the lowest byte first. A body in the
            // advanced layout would be longer and fail here.
            EXPECT_EQ(r.body, (std::vector<std::uint8_t>{0xE7, 0x03, 0, 0}));
        }
    }
}

TEST_F(ClientTest, SendConfigurationPushesTheFourCopiesInOrderWithoutEvents)
{
    FakeServer server;
    connectTo(server);
    m_events.clear();
    m_client.sendConfiguration();
    // Serves as an end marker too: messages are sent in order, so once the shutdown has arrived
    // the four configurations before it are in the server's list.
    m_client.shutdownServer();
    ASSERT_TRUE(server.waitFor("ServerShutdown"));
    std::vector<std::string> names;
    for (const auto& r : server.received()) {
        // Leaves out the requests made while connecting and the keep-alives, so what remains is
        // what the two calls sent.
        if (r.name.rfind("Get", 0) != 0 && r.name != "TestConnection") {
            names.push_back(r.name);
        }
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"SetCameraConfig", "SetAnalyzerConfig", "SetDatabase",
                                        "SetBreakupConfig", "ServerShutdown"}));
    EXPECT_TRUE(m_events.snapshot().empty());
}

TEST_F(ClientTest, SettersWhileDisconnectedStoreAndNotifyOnly)
{
    quorva::camera::CameraConfig camera;
    camera.Gain = 11;
    m_client.setCameraConfig(camera);
    m_client.setStreamingConfig(3);
    m_client.sendSystemTime();
    m_client.setServerLogging(true);
    // Without a connection the camera setting is stored and announced as usual, while the three
    // calls after it leave no event and throw nothing.
    EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{4}));
    EXPECT_EQ(m_client.cameraConfig().Gain, 11);
    // The mask describes what the server really sends, so the requested 3 does not show up in it.
    EXPECT_EQ(m_client.streamingMask, 0);
}

TEST_F(ClientTest, DatabaseSentAfterCopyMatchesItsComparatorByteForByte)
{
    FakeServer server;
    connectTo(server);
    const auto& factory = quorva::database::ComparatorFactory::singleton();
    for (const char* name : {quorva::database::ComparatorFactory::AdvancedName,
                             quorva::database::ComparatorFactory::StereoName}) {
        SCOPED_TRACE(name);
        quorva::database::Database source;
        quorva::database::DatabaseConfig config;
        config.implementation = factory.find(name);
        source.setConfig(config);
        if (std::string(name) == quorva::database::ComparatorFactory::StereoName) {
            quorva::database::comparators::StereoComparator p;
            p.MaxError = 777;
            source.setComparatorConfig(p);
        } else {
            quorva::database::comparators::AdvancedComparator p;
            p.MaxError = 555;
            p.CompareAngles = false;
            source.setComparatorConfig(p);
        }
        // The server lives through both passes, so the wait asks for one message more than it had
        // already received.
        const std::size_t before = server.countOf("SetDatabase");
        m_client.setDatabase(source);
        ASSERT_TRUE(server.waitFor("SetDatabase", before + 1));

        ser::MemorySink expected;
        ser::BinaryWriter writer(expected);
        // The expected bytes are written from the source database, not from the client's copy.
        // Parameters lost while copying into the client would show as a difference.
        ser::writeTemplateDatabase(writer, ser::DatabaseContents::capture(source));
        const auto received = server.received();
        std::vector<std::uint8_t> body;
        for (const auto& r : received) {
            if (r.name == "SetDatabase") {
                // Overwrites earlier finds, so the body of the latest message remains, which is
                // the one this pass sent.
                body = r.body;
            }
        }
        EXPECT_EQ(body, expected.bytes());
    }
}

namespace {
// Writes a stream message body: the mask, then the parts whose bits are set, in the order original
// image (1), binarized image (2), frame (4) and matchings (8). The reader relies on that order.
// The pointers are copied, not what they point to, so image and frame must live until the body has
// been written, and they may be null when their bits are clear.
std::function<void(ser::BinaryWriter&)> streamBody(std::int32_t mask,
                                                   const quorva::image::Image* image,
                                                   const quorva::analysis::Frame* frame)
{
    return [=](ser::BinaryWriter& w) {
        ser::writeStreamingFlags(w, mask);
        if ((mask & 1) != 0) {
            ser::writeImage(w, *image);
        }
        if ((mask & 2) != 0) {
            ser::writeImage(w, *image);
        }
        if ((mask & 4) != 0) {
            ser::writeFrame(w, *frame);
        }
        if ((mask & 8) != 0) {
            quorva::database::Matchings m;
            m.count = 1;
            m.Matching[0].TemplateID = 3;
            ser::writeMatchings(w, m);
        }
    };
}
} // namespace

TEST_F(ClientTest, StreamSelectsPartsAndNotifiesOnlyWhenSomethingArrived)
{
    FakeServer server;
    connectTo(server);
    m_events.clear();
    quorva::image::Image grey(4, 3, 1, 0, 0, quorva::image::Image::Init::Cleared);
    grey.data()[5] = 200;

    // A stream with mask 0 has no parts. It is pushed first so that the event awaited below proves
    // it has been read by then.
    server.push("Stream", streamBody(0, nullptr, nullptr));
    server.push("Stream", streamBody(2, &grey, nullptr));
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::NewData));
    {
        quorva::concurrent::Lock lock(m_client.dataLock);
        EXPECT_EQ(m_client.streamingMask, 2);
        EXPECT_EQ(m_client.binarizedImage.width(), 4);
        EXPECT_EQ(m_client.binarizedImage.data()[5], 200);
        // Bit 2 fills the binarized image alone; the original image stays without data.
        EXPECT_FALSE(m_client.originalImage.hasData());
    }
    // One event for two messages: the empty stream raised none.
    EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{2}));

    quorva::analysis::Frame frame;
    frame.ObjectCount = 1;
    frame.Objects[0].ID = 8;
    server.push("Stream", streamBody(15, &grey, &frame));
    // Waits for the second event because the first one is still in the record; waiting for one
    // would return immediately with the old data.
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::NewData, 2));
    quorva::concurrent::Lock lock(m_client.dataLock);
    EXPECT_EQ(m_client.streamingMask, 15);
    EXPECT_EQ(m_client.frame.ObjectCount, 1);
    EXPECT_EQ(m_client.frame.Objects[0].ID, 8);
    EXPECT_EQ(m_client.matchings.count, 1);
    EXPECT_EQ(m_client.matchings.Matching[0].TemplateID, 3);
}

TEST_F(ClientTest, FrameDataIsOneDeepCopyThatLaterDataLeavesAlone)
{
    FakeServer server;
    connectTo(server);
    m_events.clear();
    quorva::image::Image grey(4, 3, 1, 0, 0, quorva::image::Image::Init::Cleared);
    grey.data()[5] = 200;
    quorva::analysis::Frame frame;
    frame.ObjectCount = 1;
    frame.Objects[0].ID = 8;
    server.push("Stream", streamBody(15, &grey, &frame));
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::NewData));
    // Taken before the next data arrives. It has to keep the value 200, the object with ID 8 and
    // the matching, whatever the client receives or shows afterwards.
    const quorva::com::client::FrameData live = m_client.frameData();

    quorva::image::Image other(4, 3, 1, 0, 0, quorva::image::Image::Init::Cleared);
    quorva::analysis::Frame empty;
    server.push("Stream", streamBody(7, &other, &empty));
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::NewData, 2));
    // Replaces what the stream brought with a recorded frame, the second way in which the client's
    // data can change under an earlier copy.
    m_client.showRecordedFrame(other, other, empty, quorva::database::Matchings());
    const quorva::com::client::FrameData recorded = m_client.frameData();

    EXPECT_EQ(live.streamingMask, 15);
    EXPECT_FALSE(live.showingRecordedFrame);
    EXPECT_EQ(live.originalImage.data()[5], 200);
    EXPECT_EQ(live.binarizedImage.data()[5], 200);
    // Equal buffers would mean that the copies share their pixels, and a later frame would alter
    // the earlier copy.
    EXPECT_NE(live.binarizedImage.data(), recorded.binarizedImage.data());
    EXPECT_EQ(live.frame.ObjectCount, 1);
    EXPECT_EQ(live.frame.Objects[0].ID, 8);
    EXPECT_EQ(live.matchings.count, 1);
    EXPECT_TRUE(recorded.showingRecordedFrame);
    // The last stream had mask 7, but a recorded frame has its four parts and so counts as 15.
    EXPECT_EQ(recorded.streamingMask, 15);
    EXPECT_EQ(recorded.frame.ObjectCount, 0);
    EXPECT_EQ(recorded.binarizedImage.data()[5], 0);
}

TEST_F(ClientTest, RecordedFrameHoldsAgainstLiveStreamsButTakesTheirMask)
{
    FakeServer server;
    connectTo(server);
    quorva::image::Image recorded(2, 2, 1, 0, 0, quorva::image::Image::Init::Cleared);
    quorva::analysis::Frame recordedFrame;
    recordedFrame.ObjectCount = 2;
    quorva::database::Matchings recordedMatchings;
    m_events.clear();
    m_client.showRecordedFrame(recorded, recorded, recordedFrame, recordedMatchings);
    // Showing a recorded frame is announced like new live data, so a display needs no second path
    // for it.
    EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{2}));
    {
        quorva::concurrent::Lock lock(m_client.dataLock);
        EXPECT_EQ(m_client.streamingMask, 15);
    }

    // The live image is 6 x 6 and the recorded one 2 x 2, so the width tells later which of them
    // the client holds.
    quorva::image::Image live(6, 6, 1, 0, 0, quorva::image::Image::Init::Cleared);
    quorva::analysis::Frame liveFrame;
    server.push("Stream", streamBody(7, &live, &liveFrame));
    // A TestConnection behind it shows that the Stream has been read.
    server.push("TestConnection", nullptr);
    // The empty stream comes last and sets the mask to 0. Once that value is seen, the stream with
    // mask 7 before it has been handled too.
    server.push("Stream", streamBody(0, nullptr, nullptr));
    // An empty stream raises no event, so the mask is polled, for at most 500 * 10 ms = 5 seconds.
    // The lock is released before the sleep, otherwise the receive thread could not store the new
    // mask.
    for (int i = 0; i < 500; ++i) {
        {
            quorva::concurrent::Lock lock(m_client.dataLock);
            if (m_client.streamingMask == 0) {
                break;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    quorva::concurrent::Lock lock(m_client.dataLock);
    EXPECT_EQ(m_client.streamingMask, 0);
    EXPECT_EQ(m_client.originalImage.width(), 2);
    EXPECT_EQ(m_client.frame.ObjectCount, 2);
    // Still the one event from showing the recorded frame: live streams that are held back
    // announce nothing.
    EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(m_client.state(), Client::Connected);
}

TEST_F(ClientTest, HostileBodiesEndTheConnectionAndLeaveTheRecords)
{
    struct Row {
        const char* name;
        std::function<void(ser::BinaryWriter&)> body;
        const char* message;
    };
    const std::vector<Row> rows{
        {"26 objects",
         [](ser::BinaryWriter& w) {
             // A frame without images, whose header is well formed up to the object count of 26,
             // which is more than the client takes. No objects follow, so the count itself has to
             // be refused.
             ser::writeStreamingFlags(w, 4);
             w.writeInt64(0), w.writeInt64(0), w.writeBool(false), w.writeBool(false);
             w.writeInt64(0), w.writeInt16(0);
             w.writeInt16(26), w.writeInt16(0);
         },
         "Stream"},
        {"image byte count off by one",
         [](ser::BinaryWriter& w) {
             // An image of 4 x 4 pixels at one byte each needs 16 bytes, but 17 are announced.
             ser::writeStreamingFlags(w, 1);
             w.writeUInt8(1), w.writeUInt8(0), w.writeUInt8(0);
             w.writeUInt16(4), w.writeUInt16(4), w.writeInt32(17);
         },
         "Stream"},
        {"huge image byte count",
         [](ser::BinaryWriter& w) {
             // The announced count is the largest a signed 32-bit number can hold and does not
             // match the dimensions. It must be refused before memory of that size is requested.
             ser::writeStreamingFlags(w, 2);
             w.writeUInt8(1), w.writeUInt8(0), w.writeUInt8(0);
             w.writeUInt16(32767), w.writeUInt16(32767), w.writeInt32(0x7fffffff);
         },
         "Stream"},
        {"log entry text longer than any body",
         [](ser::BinaryWriter& w) {
             // A valid logger name, index, time stamp and level, followed by a text length of
             // almost 2 GiB with no text behind it.
             w.writeString("Server"), w.writeInt32(0);
             for (int i = 0; i < 7; ++i) {
                 w.writeInt32(1);
             }
             w.writeBool(false), w.writeInt32(1), w.writeInt32(0x7ffffff0);
         },
         "LogUpdate"},
        {"unregistered message", nullptr, "NoSuchMessage"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeServer server;
        // The same client connects again for each row, so the test also shows that a refused
        // message leaves it able to start over.
        connectTo(server);
        m_events.clear();
        LogLines log;
        server.push(row.message, row.body);
        ASSERT_TRUE(m_events.waitFor(UpdateEvent::ConnectionChanged));
        EXPECT_EQ(m_client.state(), Client::Disconnected);
        // The loss of the connection is the single event; a stream that fails half-way through
        // must not be announced as new data.
        EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{0}));
        // Taken after the connection has ended, to check that nothing from the refused body was
        // stored.
        quorva::concurrent::Lock lock(m_client.dataLock);
        EXPECT_FALSE(m_client.originalImage.hasData());
        EXPECT_EQ(m_client.frame.ObjectCount, 0);
        bool logged = false;
        for (const std::string& line : log.take()) {
            // The text has to match the client's own wording letter by letter; the reason after it
            // differs from row to row.
            logged = logged || line.rfind("FATAL Error receving response. ", 0) == 0;
        }
        EXPECT_TRUE(logged);
    }
}

TEST_F(ClientTest, ServerLoggingMirrorsStateAndUpdates)
{
    FakeServer server;
    quorva::logging::LoggerSnapshot full{"Camera", 0, {}};
    // Exactly one full ring, so the mirrored logger has wrapped and its write index must read 0,
    // with the oldest entry still at position 0. The second logger has three entries and a write
    // index of 3.
    for (int i = 0; i < 512; ++i) {
        full.entries.push_back(
            quorva::logging::LogEntry(std::string("entry ").append(std::to_string(i)), 1));
    }
    quorva::logging::LoggerSnapshot few{"Analyzer", 1, {}};
    for (int i = 0; i < 3; ++i) {
        few.entries.push_back(
            quorva::logging::LogEntry(std::string("a").append(std::to_string(i)), 2));
    }
    server.loggingState.logToConsole = false;
    server.loggingState.loggers = {full, few};
    connectTo(server);

    m_client.setServerLogging(true);
    // The request returns before the mirror is filled; this event marks the moment from which the
    // mirror can be read.
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ServerLogsReplaced));
    ASSERT_EQ(m_client.state(), Client::Connected);
    quorva::logging::Logging& mirror = m_client.serverLogs();
    EXPECT_FALSE(mirror.logToConsole());
    ASSERT_EQ(mirror.loggerCount(), 2);
    EXPECT_EQ(mirror.loggerAt(0)->name(), "Camera");
    EXPECT_EQ(mirror.loggerAt(0)->writeIndex(), 0);
    EXPECT_EQ(mirror.loggerAt(0)->entryAt(0)->text, "entry 0");
    EXPECT_EQ(mirror.loggerAt(1)->writeIndex(), 3);
    EXPECT_EQ(mirror.loggerAt(1)->entryAt(2)->text, "a2");
    EXPECT_EQ(mirror.loggerAt(1)->entryAt(3), nullptr);

    // Pushed entries: index 1 goes to "Analyzer" by index; index 5 is new and found by name.
    struct MirrorEvents : quorva::util::Listener<quorva::logging::LogEvent> {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> names;
        void onEvent(const quorva::logging::LogEvent& event) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            names.push_back(*event.loggerName);
            changed.notify_all();
        }
    } events;
    // Attached after the first answer, so it sees just the two entries pushed below.
    mirror.addListener(&events);
    const quorva::logging::LogEntry entry("pushed", 3);
    // Index 1 is known, so the entry goes to "Analyzer" and the name sent with it is not used.
    server.push("LogUpdate",
                [&](ser::BinaryWriter& w) { ser::writeLogUpdate(w, "Ignored", 1, entry); });
    server.push("LogUpdate",
                [&](ser::BinaryWriter& w) { ser::writeLogUpdate(w, "Divider", 5, entry); });
    {
        std::unique_lock<std::mutex> lock(events.mutex);
        ASSERT_TRUE(events.changed.wait_for(lock, 10s, [&] { return events.names.size() == 2; }));
    }
    // Once this returns, no callback is running, so the names can be read below without the mutex.
    mirror.removeListenerAndWait(&events);
    EXPECT_EQ(events.names, (std::vector<std::string>{"Analyzer", "Divider"}));
    // "Analyzer" had three entries from the answer, so the pushed one is at position 3.
    EXPECT_EQ(mirror.loggerAt(1)->entryAt(3)->text, "pushed");
    ASSERT_EQ(mirror.loggerCount(), 3);
    EXPECT_EQ(mirror.loggerAt(2)->name(), "Divider");

    // A second answer replaces every mirrored logger.
    server.loggingState.loggers = {few};
    // The request for off is answered with a state as well. It holds one logger, so "Camera" and
    // "Divider" disappear from the mirror.
    m_client.setServerLogging(false);
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ServerLogsReplaced, 2));
    EXPECT_EQ(mirror.loggerCount(), 1);
    EXPECT_EQ(m_client.serverLogSnapshot().loggers.front().name, "Analyzer");
}

// Pushes LogUpdates to the client and returns once it has read them all (a Stream pushed
// behind them has arrived).
class LogFlood {
public:
    LogFlood(FakeServer& server, Recorder& events) : m_server(server), m_events(events) {}

    // Packs the messages into one block and sends it, then a small stream. The client reads in
    // order, so the event for the stream shows that the lines before it are done. The wait counts
    // the streams of earlier calls too, so the recorder must not be cleared between two calls on
    // the same object, and no other streams may be pushed.
    void push(const std::function<void(ser::BinaryWriter&, int)>& update, int count)
    {
        ser::MemorySink sink;
        ser::BinaryWriter writer(sink);
        for (int i = 0; i < count; ++i) {
            // A raw block carries its message identifiers itself, so one goes in front of each
            // update.
            writer.writeInt32(quorva::io::com::Message::identifierOf("LogUpdate"));
            update(writer, i);
        }
        m_server.pushRaw(sink.take());
        m_server.push("Stream", [this](ser::BinaryWriter& w) {
            ser::writeStreamingFlags(w, 2);
            ser::writeImage(w, m_marker);
        });
        ++m_markers;
        ASSERT_TRUE(m_events.waitFor(UpdateEvent::NewData, m_markers));
    }

private:
    FakeServer& m_server;
    Recorder& m_events;
    const quorva::image::Image m_marker{2, 2, 1, 0, 0, quorva::image::Image::Init::Cleared};
    std::size_t m_markers = 0;
};

// Counts exact matches of the whole line, which lets a test tell "reported once" from "reported at
// least once".
std::size_t countOf(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// LogUpdates count only from the request for server logging on until the answer to the request
// for off; the rest never reach the mirror (nor its listeners or the console) and are reported
// in the client's log once, then with their number at the end of the connection.
TEST_F(ClientTest, UnaskedLogLinesAreDroppedAndReportedOnce)
{
    FakeServer server;
    server.loggingState.logToConsole = false;
    server.loggingState.loggers = {{"Camera", 0, {quorva::logging::LogEntry("kept", 1)}}};
    connectTo(server);
    LogLines log;
    LogFlood flood(server, m_events);
    quorva::logging::Logging& mirror = m_client.serverLogs();
    // Long texts under ever new names are the costly case: if these lines were kept, the mirror
    // would grow with each of them.
    const quorva::logging::LogEntry big(std::string(4000, 'u'), 1);
    const auto strangers = [&](ser::BinaryWriter& w, int i) {
        ser::writeLogUpdate(w, "Stranger " + std::to_string(i), -1, big);
    };
    const auto camera = [&](ser::BinaryWriter& w, int) {
        ser::writeLogUpdate(w, "Camera", 0, quorva::logging::LogEntry("asked", 1));
    };
    const std::string warning = "WARNING Dropping log lines the server sends without being asked.";

    flood.push(strangers, 1000);
    // With logging never requested, the 1000 lines are counted but create no logger, and the
    // warning appears once and not a thousand times.
    EXPECT_EQ(m_client.unaskedServerLogs(), 1000);
    EXPECT_EQ(mirror.loggerCount(), 0);
    EXPECT_EQ(countOf(log.take(), warning), 1u);

    m_client.setServerLogging(true);
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ServerLogsReplaced));
    flood.push(camera, 3);
    ASSERT_EQ(mirror.loggerCount(), 1);
    // One entry from the answer and three pushed ones. The count of dropped lines stays at 1000,
    // so these were taken as asked for.
    EXPECT_EQ(mirror.loggerAt(0)->entryCount(), 4);
    EXPECT_EQ(m_client.unaskedServerLogs(), 1000);

    m_client.setServerLogging(false);
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ServerLogsReplaced, 2));
    flood.push(strangers, 500);
    flood.push(camera, 2);
    // 1000 from before, 500 from strangers and 2 for "Camera" make 1502. A known logger name does
    // not help once logging is off.
    EXPECT_EQ(m_client.unaskedServerLogs(), 1502);
    ASSERT_EQ(mirror.loggerCount(), 1);
    EXPECT_EQ(mirror.loggerAt(0)->entryCount(), 1) << "only the answer's entry";
    // Switching logging on and off in between does not make the client warn a second time.
    EXPECT_EQ(countOf(log.take(), warning), 1u);

    // The total is logged when the connection ends, which is why it is looked for after this call.
    m_client.disconnect();
    EXPECT_TRUE(log.contains("INFO Dropped 1502 log lines the server sent without being asked."));
    EXPECT_EQ(countOf(log.take(), warning), 1u);
}

// The server may still push a line after the client asked it to stop and before it answers;
// such a line is taken like any other, not reported as unasked.
TEST_F(ClientTest, LinesCrossingTheRequestForOffAreTaken)
{
    FakeServer::Options options;
    // The server keeps its answers back, so the test decides which lines fall before and which
    // after them.
    options.answerLogging = false;
    FakeServer server(options);
    connectTo(server);
    LogFlood flood(server, m_events);
    quorva::logging::LoggingSnapshot state;
    state.logToConsole = false;
    state.loggers = {{"Camera", 0, {}}};
    const auto answer = [&](ser::BinaryWriter& w) { ser::writeLoggingState(w, state); };
    const auto line = [](ser::BinaryWriter& w, int) {
        ser::writeLogUpdate(w, "Camera", 0, quorva::logging::LogEntry("late", 1));
    };

    m_client.setServerLogging(true);
    // Once the request is at the server, the line pushed next is certain to come after it.
    ASSERT_TRUE(server.waitFor("ConfigLogging"));
    flood.push(line, 1); // before the answer to on: taken, then replaced by the answer
    server.push("ConfigLogging", answer);
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ServerLogsReplaced));
    m_client.setServerLogging(false);
    ASSERT_TRUE(server.waitFor("ConfigLogging", 2));
    flood.push(line, 2);
    // The answer to on had emptied the logger, so the two lines pushed after the request for off
    // make up the whole count.
    EXPECT_EQ(m_client.serverLogs().loggerAt(0)->entryCount(), 2);
    server.push("ConfigLogging", answer);
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ServerLogsReplaced, 2));
    EXPECT_EQ(m_client.unaskedServerLogs(), 0);
    flood.push(line, 1);
    // The answer to off has been read, so the same kind of line is now dropped and counted, and
    // the logger emptied by that answer stays empty.
    EXPECT_EQ(m_client.unaskedServerLogs(), 1);
    EXPECT_EQ(m_client.serverLogs().loggerAt(0)->entryCount(), 0);
}

// While logging is on, neither the logging state nor pushed entries grow the mirror beyond its
// bounds: its loggers, each logger's ring and every text stay bounded, so a server that floods
// new logger names and long texts costs a fixed amount of memory.
TEST_F(ClientTest, TheMirrorStaysBoundedWhateverTheServerPushes)
{
    constexpr auto maxLoggers = static_cast<std::size_t>(Client::MaxMirroredLoggers);
    // Longest mirrored text: the cut text and its note of the cut.
    const std::size_t maxText =
        quorva::logging::LogText::cut(std::string(100000, 'x'), Client::MaxMirroredTextLength)
            .size();
    ASSERT_LT(maxText, Client::MaxMirroredTextLength + 64);

    FakeServer server;
    server.loggingState.logToConsole = false;
    // Ten loggers more than the mirror takes, with texts of 3000 characters, so the answer itself
    // already tests the limit on loggers.
    for (std::size_t i = 0; i < maxLoggers + 10; ++i) {
        quorva::logging::LoggerSnapshot logger{
            "Logger " + std::to_string(i), static_cast<std::int32_t>(i), {}};
        for (int e = 0; e < 10; ++e) {
            logger.entries.push_back(quorva::logging::LogEntry(std::string(3000, 's'), 1));
        }
        server.loggingState.loggers.push_back(logger);
    }
    connectTo(server);
    LogLines log;
    m_client.setServerLogging(true);
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ServerLogsReplaced));

    LogFlood flood(server, m_events);
    const quorva::logging::LogEntry longEntry(std::string(8000, 'p'), 1);
    // New logger names, then a full ring's worth and more for every logger at its index.
    flood.push(
        [&](ser::BinaryWriter& w, int i) {
            // The mirror is full by now, so none of these 2000 names may add a logger.
            ser::writeLogUpdate(w, "Newcomer " + std::to_string(i), 1000 + i, longEntry);
        },
        2000);
    flood.push(
        [&](ser::BinaryWriter& w, int i) {
            // The remainder spreads the lines evenly: each mirrored logger gets RingSize + 40 of
            // them at its index. That overwrites the entries from the answer and goes past the end
            // of the ring once more.
            ser::writeLogUpdate(w, "", i % static_cast<int>(maxLoggers), longEntry);
        },
        static_cast<int>(maxLoggers) * (quorva::logging::Logger::RingSize + 40));

    EXPECT_EQ(m_client.state(), Client::Connected);
    const quorva::logging::LoggingSnapshot state = m_client.serverLogSnapshot();
    ASSERT_EQ(state.loggers.size(), maxLoggers);
    std::size_t textBytes = 0;
    for (const quorva::logging::LoggerSnapshot& logger : state.loggers) {
        SCOPED_TRACE(logger.name);
        // Exactly a full ring: fewer would mean lost lines, more would mean a ring that grows.
        EXPECT_EQ(logger.entries.size(),
                  static_cast<std::size_t>(quorva::logging::Logger::RingSize));
        for (const quorva::logging::LogEntry& entry : logger.entries) {
            EXPECT_LE(entry.text.size(), maxText);
            textBytes += entry.text.size();
        }
    }
    EXPECT_LE(textBytes, maxLoggers * quorva::logging::Logger::RingSize * maxText);
    // The excess loggers in the answer and the 2000 newcomers together cause a single warning.
    EXPECT_EQ(countOf(log.take(), "WARNING The server has more than " + std::to_string(maxLoggers) +
                                      " loggers; the log lines of the others are not shown."),
              1u);
    // Lines refused for lack of room were still asked for, so they are not counted as unasked.
    EXPECT_EQ(m_client.unaskedServerLogs(), 0);
}

namespace {
// Builds a message as it goes over the wire: the identifier, then whatever the callback writes.
// Nothing checks that the body is complete, so callers can break it off at the place where the
// server is meant to stall.
std::vector<std::uint8_t> messageBytes(const std::string& name,
                                       const std::function<void(ser::BinaryWriter&)>& body)
{
    ser::MemorySink sink;
    ser::BinaryWriter writer(sink);
    writer.writeInt32(quorva::io::com::Message::identifierOf(name));
    body(writer);
    return sink.take();
}

// The time stamp of a log entry as the reader expects it, seven 32-bit numbers and a flag. It has
// to be complete, so that the stall happens in the text behind it.
void writeTimeStampBytes(ser::BinaryWriter& w)
{
    for (int i = 0; i < 7; ++i) {
        w.writeInt32(1);
    }
    w.writeBool(false);
}
} // namespace

// The receive thread must not sit inside dataLock while it waits for the rest of a body, or the
// GUI thread's setters would hang on a server that stalls half-way.
TEST_F(ClientTest, ASetterIsNotHeldUpByABodyThatStallsHalfWay)
{
    struct Row {
        const char* name;
        bool loggingRequest; // the body is the answer to a pending setServerLogging
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Row> rows{
        {"Stream image", false,
         messageBytes("Stream",
                      [](ser::BinaryWriter& w) {
                          // The header announces 640 * 480 = 307200 bytes of pixels, of which 1000
                          // follow. The client accepts the header and then waits for the rest.
                          ser::writeStreamingFlags(w, 1);
                          w.writeUInt8(1), w.writeUInt8(0), w.writeUInt8(0);
                          w.writeUInt16(640), w.writeUInt16(480), w.writeInt32(640 * 480);
                          for (int i = 0; i < 1000; ++i) {
                              w.writeUInt8(7);
                          }
                      })},
        {"LogUpdate text", false,
         messageBytes("LogUpdate",
                      [](ser::BinaryWriter& w) {
                          // The text is announced with 1000 characters and stops after ten.
                          w.writeString("Server"), w.writeInt32(0);
                          writeTimeStampBytes(w);
                          w.writeInt32(1), w.writeInt32(1000);
                          for (int i = 0; i < 10; ++i) {
                              w.writeUInt8('x');
                          }
                      })},
        {"logging-state answer", true,
         messageBytes("ConfigLogging",
                      [](ser::BinaryWriter& w) {
                          // One logger whose name should have 100 characters but breaks off after
                          // five.
                          w.writeBool(false), w.writeInt32(1), w.writeInt32(100);
                          for (int i = 0; i < 5; ++i) {
                              w.writeUInt8('L');
                          }
                      })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeServer::Options options;
        // The server must not send a complete answer of its own, as the third row supplies the
        // broken one.
        options.answerLogging = false;
        FakeServer server(options);
        connectTo(server);
        std::future<void> logging;
        if (row.loggingRequest) {
            logging = std::async(std::launch::async, [&] { m_client.setServerLogging(true); });
            // The half answer may follow only once the request is out, otherwise it would be
            // refused as unexpected and never stall.
            ASSERT_TRUE(server.waitFor("ConfigLogging"));
        }
        server.pushRaw(row.bytes);
        // Gives the receive thread time to get into the body; the rest never comes.
        std::this_thread::sleep_for(200ms);

        quorva::camera::CameraConfig camera;
        camera.Gain = 21;
        // Runs on a thread of its own, so a blocked setter shows up as a failed check after ten
        // seconds instead of hanging the test.
        std::future<void> setter =
            std::async(std::launch::async, [&] { m_client.setCameraConfig(camera); });
        const bool returned = setter.wait_for(10s) == std::future_status::ready;
        EXPECT_TRUE(returned) << "setter blocked behind the stalled body";
        if (returned) {
            EXPECT_TRUE(server.waitFor("SetCameraConfig"));
            EXPECT_EQ(m_client.cameraConfig().Gain, 21);
        }
        server.drop(); // ends the stalled read (and a blocked setter, for the report)
        // Both tasks use the client and locals of this loop by reference, so they must have
        // finished before the pass ends.
        setter.wait();
        if (logging.valid()) {
            logging.wait();
        }
        // Connecting raised the first of these events and the dropped connection the second. The
        // record is cleared afterwards, so the count of two is right for the next pass as well.
        EXPECT_TRUE(m_events.waitFor(UpdateEvent::ConnectionChanged, 2));
        m_events.clear();
    }
}

// A server that stops in the middle of a message, while its connection stays up and it still
// takes the keep-alives, is a lost connection once the body deadline has passed; a server that
// is merely idle is not.
TEST_F(ClientTest, AServerStallingHalfWayThroughAMessageIsALostConnection)
{
    struct Row {
        const char* name;
        Client::Mode mode;
        std::int32_t bodyMillis; // 0: the programs' own setting
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<std::uint8_t> stream = messageBytes("Stream", [](ser::BinaryWriter& w) {
        ser::writeStreamingFlags(w, 1);
        // Announces 307200 bytes of pixels and delivers 5000, so the deadline has to cover a body
        // that has made some progress and then stopped.
        w.writeUInt8(1), w.writeUInt8(0), w.writeUInt8(0);
        w.writeUInt16(640), w.writeUInt16(480), w.writeInt32(640 * 480);
        for (int i = 0; i < 5000; ++i) {
            w.writeUInt8(7);
        }
    });
    const std::vector<std::uint8_t> logUpdate = messageBytes("LogUpdate", [](ser::BinaryWriter& w) {
        w.writeString("Server"), w.writeInt32(0);
        writeTimeStampBytes(w);
        w.writeInt32(1), w.writeInt32(100), w.writeUInt8('x');
    });
    // Two of the four identifier bytes: the client does not even know yet which message is coming,
    // but the message has begun and the deadline applies.
    const std::vector<std::uint8_t> identifierHalf(stream.begin(), stream.begin() + 2);
    const std::vector<Row> rows{
        {"Stream pixels, default deadline", Client::Mode::Configuration, 0, stream},
        {"half an identifier", Client::Mode::Configuration, 300, identifierHalf},
        {"test tool, LogUpdate text", Client::Mode::TestTool, 300, logUpdate},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeServer server;
        // The mode is fixed on construction, so each row needs its own client instead of the one
        // in the fixture.
        Client client(row.mode, &m_tester);
        Client::Timeouts timeouts;
        // With 0 the default stays in force, so the first row also shows that a deadline exists
        // without being set.
        if (row.bodyMillis > 0) {
            timeouts.bodyMillis = row.bodyMillis;
        }
        client.setTimeouts(timeouts);
        Recorder events;
        client.addListener(&events);
        client.connect("127.0.0.1", server.port());
        ASSERT_EQ(client.state(), Client::Connected);
        if (row.bodyMillis > 0) {
            // Idle for several deadlines: no message has begun, so nothing is overdue.
            std::this_thread::sleep_for(std::chrono::milliseconds(4 * row.bodyMillis));
            EXPECT_EQ(client.state(), Client::Connected);
        }
        LogLines log;
        // Removes the events from connecting, so the wait below can be met by the loss alone.
        events.clear();
        server.pushRaw(row.bytes);
        ASSERT_TRUE(events.waitFor(UpdateEvent::ConnectionChanged, 1, 15s))
            << "still connected to a server that stopped half-way";
        EXPECT_EQ(client.state(), Client::Disconnected);
        EXPECT_EQ(events.snapshot(), (std::vector<std::int32_t>{0}));
        EXPECT_EQ(client.lastFailure().rfind("Timeout while receiving data.", 0), 0u)
            << client.lastFailure();
        // lastFailure and the log carry the same reason, so what a user is shown can be found in
        // the log.
        EXPECT_TRUE(log.contains("FATAL Error receving response. " + client.lastFailure()));
        // The client closes its side of the connection; the server would otherwise keep one that
        // nobody reads.
        EXPECT_TRUE(server.waitForEnd());
        // The recorder is destroyed before the client, so it has to be taken out at the end of
        // each pass.
        client.removeListener(&events);
    }
}

// The server reads a request with answer and goes away: the wait ends with the closed
// connection's error (never the time-out), which the GUI finds in lastFailure.
TEST_F(ClientTest, ARequestWhosePeerClosesEndsWithTheClosedConnection)
{
    struct Row {
        const char* name;
        Client::Mode mode;
        const char* request;
    };
    for (const Row& row :
         {Row{"setServerLogging", Client::Mode::Configuration, "ConfigLogging"},
          Row{"requestImageOverridden", Client::Mode::TestTool, "GetCamImgOverridden"}}) {
        SCOPED_TRACE(row.name);
        FakeServer::Options options;
        // In configuration mode connecting itself needs answers, so just the logging answer is
        // withheld. The test tool fetches nothing on connecting, so there the server can stay
        // silent on requests altogether.
        options.answerLogging = false;
        if (row.mode == Client::Mode::TestTool) {
            options.answerRequests = false;
        }
        FakeServer server(options);
        Client client(row.mode, &m_tester);
        Recorder events;
        client.addListener(&events);
        client.connect("127.0.0.1", server.port());
        LogLines log;
        // The request for the image state waits for an answer, so it runs beside the test, which
        // meanwhile takes the server away.
        std::future<void> request = std::async(std::launch::async, [&] {
            if (row.mode == Client::Mode::TestTool) {
                // A lost connection makes this request return false; it does not throw.
                EXPECT_FALSE(client.requestImageOverridden());
            } else {
                client.setServerLogging(true);
            }
        });
        // The connection may be dropped only after the request has arrived, so that the client is
        // really waiting for an answer.
        ASSERT_TRUE(server.waitFor(row.request));
        server.drop();
        ASSERT_EQ(request.wait_for(10s), std::future_status::ready);
        // The first event came from connecting, the second is the loss.
        ASSERT_TRUE(events.waitFor(UpdateEvent::ConnectionChanged, 2));
        EXPECT_EQ(client.state(), Client::Disconnected);
        EXPECT_EQ(client.lastFailure(), "Connection closed by peer.");
        EXPECT_TRUE(log.contains("FATAL Error receving response. Connection closed by peer."));
        // The loss must end the wait by itself; a time-out message on top would hide the real
        // reason.
        EXPECT_FALSE(
            log.contains("FATAL Error sending request. Timeout while waiting for response."));
        client.removeListener(&events);
    }
}

TEST_F(ClientTest, LoggingStateAboveTheTotalCapEndsTheConnectionAndKeepsTheMirror)
{
    FakeServer server;
    server.loggingState.logToConsole = false;
    server.loggingState.loggers = {{"Camera", 0, {quorva::logging::LogEntry("kept", 1)}}};
    connectTo(server);
    m_client.setServerLogging(true);
    // Fills the mirror with a good answer first, so that there is something the refused one could
    // destroy.
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ServerLogsReplaced));
    ASSERT_EQ(m_client.serverLogSnapshot().loggers.size(), 1u);

    // Within every per-count bound, but 17 texts of nearly 1 MiB each.
    const std::string text(ser::BinaryReader::MaxStringLength - 64, 't');
    quorva::logging::LoggerSnapshot heavy{"Analyzer", 0, {}};
    for (int i = 0; i < 17; ++i) {
        heavy.entries.push_back(quorva::logging::LogEntry(text, 1));
    }
    // Confirms that the 17 texts together exceed the total limit. If that limit were raised, this
    // would fail here instead of letting the test pass without reaching it.
    ASSERT_GT(17 * static_cast<std::int64_t>(text.size()),
              quorva::com::client::messages::ConfigLogging::MaxAnswerBytes);
    server.loggingState.loggers = {heavy};
    m_events.clear();
    LogLines log;
    // Asks again, so the heavy answer is an expected one and can be refused for its size alone.
    m_client.setServerLogging(true);

    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ConnectionChanged));
    EXPECT_EQ(m_client.state(), Client::Disconnected);
    EXPECT_TRUE(log.contains(
        "FATAL Error receving response. Logging state larger than " +
        std::to_string(quorva::com::client::messages::ConfigLogging::MaxAnswerBytes) + " bytes."));
    const quorva::logging::LoggingSnapshot mirror = m_client.serverLogSnapshot();
    // The old logger is still there, so the mirror is not emptied before the new state has been
    // read completely.
    ASSERT_EQ(mirror.loggers.size(), 1u);
    EXPECT_EQ(mirror.loggers.front().name, "Camera");
}

// An answer arriving while no request waits for it ends the connection; the copy it names must
// be left exactly as it was.
TEST_F(ClientTest, AnswersNobodyAskedForChangeNothing)
{
    // The values differ from the defaults that the client holds after connecting, so an answer
    // that was wrongly stored would be visible in the checks below.
    quorva::camera::CameraConfig camera;
    camera.Gain = 77;
    quorva::analysis::AnalyzerConfig analyzer;
    analyzer.MinPolygonSize = 4321;
    quorva::breakup::BreakupConfig divider;
    divider.Enabled = true;
    divider.MaxCutLength = 99;
    quorva::database::Database templates;
    quorva::database::Template templ;
    templ.ID = 55;
    templates.setTemplates(std::vector<quorva::database::Template>{templ});
    quorva::logging::LoggingSnapshot logging;
    logging.loggers = {{"Intruder", 0, {}}};

    struct Row {
        const char* name;
        std::function<void(ser::BinaryWriter&)> body;
    };
    const std::vector<Row> rows{
        {"GetCameraConfig", [&](ser::BinaryWriter& w) { ser::writeCameraConfig(w, camera); }},
        {"GetAnalyzerConfig", [&](ser::BinaryWriter& w) { ser::writeAnalyzerConfig(w, analyzer); }},
        {"GetBreakupConfig", [&](ser::BinaryWriter& w) { ser::writeBreakupConfig(w, divider); }},
        {"GetDatabase",
         [&](ser::BinaryWriter& w) {
             ser::writeTemplateDatabase(w, ser::DatabaseContents::capture(templates));
         }},
        {"ConfigLogging", [&](ser::BinaryWriter& w) { ser::writeLoggingState(w, logging); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeServer server;
        connectTo(server);
        m_events.clear();
        LogLines log;
        // Connecting has already fetched the configurations, so no request is open when this
        // answer arrives.
        server.push(row.name, row.body);
        ASSERT_TRUE(m_events.waitFor(UpdateEvent::ConnectionChanged));
        EXPECT_TRUE(log.contains("FATAL Error receving response. Unexpected response received."));
        // The client fetched its copies from a server with default settings, so defaults are what
        // must still be there.
        EXPECT_EQ(m_client.cameraConfig().Gain, quorva::camera::CameraConfig().Gain);
        EXPECT_EQ(m_client.analyzerConfig().MinPolygonSize,
                  quorva::analysis::AnalyzerConfig().MinPolygonSize);
        EXPECT_FALSE(m_client.breakupConfig().Enabled);
        EXPECT_EQ(m_client.database.templateCount(), 0);
        EXPECT_TRUE(m_client.serverLogSnapshot().loggers.empty());
    }
}

TEST_F(ClientTest, KeepAliveTicksSendTestConnection)
{
    FakeServer server;
    connectTo(server);
    EXPECT_TRUE(server.waitFor("TestConnection", 3));
    m_client.disconnect();
    // The server has read the connection to its end here, so the count taken next cannot rise
    // through messages still under way.
    EXPECT_TRUE(server.waitForEnd());
    const std::size_t after = server.countOf("TestConnection");
    std::this_thread::sleep_for(200ms); // several ticks of the 50 ms clock
    EXPECT_EQ(server.countOf("TestConnection"), after);
}

TEST_F(ClientTest, ServerGoingAwayIsNoticedOnceAndTheClientReconnects)
{
    {
        FakeServer server;
        connectTo(server);
        m_events.clear();
        LogLines log;
        // The server goes away without a request being open, so it is the receiving side of the
        // client that has to notice.
        server.drop();
        ASSERT_TRUE(m_events.waitFor(UpdateEvent::ConnectionChanged));
        EXPECT_EQ(m_client.state(), Client::Disconnected);
        std::this_thread::sleep_for(200ms); // keep-alive ticks must not report it again
        EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{0}));
    }
    FakeServer second;
    m_events.clear();
    connectTo(second);
    EXPECT_EQ(m_client.state(), Client::Connected);
    // Reconnecting announces the connection and the four configurations afresh, just as a first
    // connect does.
    EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{0, 4, 5, 3, 8}));
}

TEST_F(ClientTest, ASetterToAServerThatStoppedReadingReturnsAndTheSendTimesOutOnce)
{
    FakeServer::Options options;
    // The server completes the connect and then stops reading, so the client's data piles up in
    // the socket buffers until a send blocks.
    options.stallAfterConnect = true;
    FakeServer server(options);
    Client::Timeouts timeouts;
    timeouts.sendMillis = 500;
    m_client.setTimeouts(timeouts);
    connectTo(server);
    m_events.clear();
    LogLines log;

    // 32 templates of 1024 points: about 130 kB a body, more than the socket buffers take.
    quorva::database::Database big;
    std::vector<quorva::database::Template> templates(32);
    for (auto& t : templates) {
        // 1024 points of 4 bytes are 4096 bytes a template, and 32 of them make 131072 bytes for
        // one database.
        t.Polygon = quorva::analysis::Polygon(1024);
    }
    big.setTemplates(templates);
    for (int i = 0; i < 20; ++i) {
        m_client.setDatabase(big); // each returns at once; the sender thread is stuck
    }
    ASSERT_TRUE(m_events.waitFor(UpdateEvent::ConnectionChanged));
    EXPECT_EQ(m_client.state(), Client::Disconnected);
    std::this_thread::sleep_for(200ms); // the dropped rest must not report again
    const auto kinds = m_events.snapshot();
    // Twenty database changes and one lost connection. Setters announce their change even when the
    // connection is already stuck or gone, and the unsent messages add no further events.
    ASSERT_EQ(kinds.size(), 21u);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), UpdateEvent::ConnectionChanged), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), UpdateEvent::DatabaseChanged), 20);
    std::size_t fatal = 0;
    for (const std::string& line : log.take()) {
        // Counts the send error; the queued databases behind the failed one must not each log
        // their own.
        fatal += line.rfind("FATAL Error sending request. Couldn't send data.", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(fatal, 1u);
    EXPECT_EQ(m_client.lastFailure().rfind("Couldn't send data.", 0), 0u) << m_client.lastFailure();
    // The client's own copy is kept although the server never received it.
    EXPECT_EQ(m_client.database.templateCount(), 32);
}

TEST_F(ClientTest, ConnectWhileConnectedEndsTheOldConnectionFirst)
{
    FakeServer first;
    connectTo(first);
    FakeServer second;
    m_events.clear();
    connectTo(second);
    // The first server sees its connection end, so the client does not leave the old socket open
    // beside the new one.
    EXPECT_TRUE(first.waitForEnd());
    EXPECT_EQ(m_client.state(), Client::Connected);
    // The first 0 is the end of the old connection and the second the start of the new one,
    // followed by the usual four configurations.
    EXPECT_EQ(m_events.snapshot(), (std::vector<std::int32_t>{0, 0, 4, 5, 3, 8}));
}

TEST_F(ClientTest, DisconnectWhileDisconnectedIsSilent)
{
    LogLines log;
    // With no connection to end there is no line about disconnecting and no event, so this may be
    // called at any time, as TearDown does after tests that never connected.
    m_client.disconnect();
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(m_events.snapshot().empty());
}

} // namespace
