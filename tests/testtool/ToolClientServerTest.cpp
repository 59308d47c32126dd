// The tool's client against the real camera server program on its fixed ports (in a network
// namespace of its own): the test-tool channel's connect, one Stream per sent image with that
// image's objects, the override query, the reset question on disconnect, and the configuration
// channel serving another client at the same time.
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "client/Client.h"
#include "client/ClientException.h"
#include "tests/integration/ServerProcess.h"
#include "tests/support/ConnectWithRetries.h"
#include "tests/testtool/RecordingPrompter.h"
#include "testtool/client/Client.h"
#include "vision/concurrent/Lock.h"

using quorva::com::client::UpdateEvent;
using quorva::image::Image;

namespace {

using namespace std::chrono_literals;

// Object counts of the frames that reached a client, and the notices it sent.
class StreamRecorder : public quorva::util::Listener<UpdateEvent> {
public:
    // Registers at once, so a recorder made before connect() also sees the connection notice.
    // Declare it after its client: locals are destroyed in reverse order, and the destructor still
    // uses the client.
    explicit StreamRecorder(quorva::com::client::Client& client) : m_client(client)
    {
        client.addListener(this);
    }
    // The receive thread may be inside onEvent(), which uses the mutex and vectors destroyed right
    // after this body, so the listener has to be gone before they are.
    ~StreamRecorder() override { m_client.removeListenerAndWait(this); }

    void onEvent(const UpdateEvent& event) override
    {
        // The other methods take this mutex alone and never dataLock under it. A test thread
        // therefore cannot hold it while waiting for the lock that the notifying thread already
        // owns.
        std::lock_guard<std::mutex> guard(m_mutex);
        kinds.push_back(event.kind);
        if (event.kind == UpdateEvent::NewData) {
            // Notified inside dataLock on the receive thread: the frame is the new one.
            quorva::concurrent::Lock lock(m_client.dataLock);
            objectCounts.push_back(m_client.frame.ObjectCount);
        }
        m_changed.notify_all();
    }

    // The count is the total since the recorder was made, not the number of new Streams, so
    // callers pass a running total. A Stream that arrived before the call counts too. Returns
    // false when the deadline passes first.
    bool waitForStreams(std::size_t count, std::chrono::milliseconds deadline = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return objectCounts.size() >= count; });
    }

    std::vector<int> counts()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return objectCounts;
    }
    std::vector<int> notices()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return kinds;
    }

private:
    quorva::com::client::Client& m_client;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> objectCounts;
    std::vector<int> kinds;
};

// A 640 x 480 grey picture with `count` white squares well apart from each other and the edges.
std::shared_ptr<const Image> squares(int count)
{
    auto image = std::make_shared<Image>(640, 480, 1);
    image->fill(0);
    for (int i = 0; i < count; ++i) {
        // Squares are 60 pixels wide, four to a row, with gaps of 50 across and 80 down. For i = 5
        // the corner is x0 = 100 + 110 = 210, y0 = 120 + 140 = 260. At most 12 fit: i = 11 ends at
        // row 459, while i = 12 would start at row 540, outside the picture.
        const int x0 = 100 + (i % 4) * 110;
        const int y0 = 120 + (i / 4) * 140;
        for (int y = y0; y < y0 + 60; ++y) {
            for (int x = x0; x < x0 + 60; ++x) {
                image->data()[y * 640 + x] = 255;
            }
        }
    }
    return image;
}

// A test-tool channel of our own for the answers the real program's still-image camera never gives
// (it always reports its source as overridden): it greets like the server, answers
// "GetCamImgOverridden" with its override state and records the names of the requests.
class FakeToolServer {
public:
    // The major version is the first value of the greeting, so a test can pose as an incompatible
    // server by passing another number.
    explicit FakeToolServer(std::int32_t major = 1) : m_major(major)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, so the system picks a free one and getsockname() reads it
        // back. If a step fails, port stays 0, which the tests check before connecting.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(m_listener, 4) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        // Started in the constructor body, when the members declared after the thread, such as the
        // mutex, already exist.
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeToolServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        // Taking the peer out of m_peer tells serve() to stop: it finds -1 there after talk()
        // returns and leaves instead of accepting again. The shutdown calls end a blocked accept
        // or recv; serve() itself closes the peer.
        const int peer = m_peer.exchange(-1);
        if (peer != -1) {
            ::shutdown(peer, SHUT_RDWR);
        }
        // Joined before the listener is closed, so the thread cannot accept on a descriptor number
        // that has been released.
        m_thread.join();
        ::close(m_listener);
    }

    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_requests;
    }
    void clearRequests()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_requests.clear();
    }
    bool overridden()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_overridden;
    }

    std::uint16_t port = 0;

private:
    // One recv() may deliver only part of what was asked for, so the loop goes on until count
    // bytes are there. A closed connection (0) and an error (negative) both give false, and what
    // was read so far is dropped.
    static bool readExact(int fd, std::uint8_t* into, std::size_t count)
    {
        std::size_t got = 0;
        while (got < count) {
            const ssize_t part = ::recv(fd, into + got, count - got, 0);
            if (part <= 0) {
                return false;
            }
            got += static_cast<std::size_t>(part);
        }
        return true;
    }

    void record(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_requests.push_back(name);
    }

    // Serves one client at a time, and a client that leaves makes room for the next. The loop ends
    // when accept fails, which is also what happens if the socket could not be set up.
    void serve()
    {
        for (;;) {
            const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer == -1) {
                return;
            }
            m_peer = peer;
            std::uint8_t hello[24] = {};
            const std::int32_t values[6] = {m_major, 7, 0, 20111227, 640, 480};
            for (int i = 0; i < 6; ++i) {
                for (int b = 0; b < 4; ++b) {
                    // Writes each value with its lowest byte first, whatever the byte order of the
                    // machine: 640 is 0x280 and goes out as 80 02 00 00.
                    hello[4 * i + b] = static_cast<std::uint8_t>(values[i] >> (8 * b));
                }
            }
            ::send(peer, hello, sizeof(hello), MSG_NOSIGNAL);
            talk(peer);
            if (m_peer.exchange(-1) == -1) {
                ::close(peer);
                return;
            }
            ::close(peer);
        }
    }

    void talk(int peer)
    {
        // Request identifiers are compared as raw bytes, so no byte order comes into it.
        static const std::uint8_t set[4] = {0x3e, 0xf3, 0xcf, 0x58};
        static const std::uint8_t unset[4] = {0xd7, 0x27, 0x79, 0x78};
        static const std::uint8_t get[4] = {0x22, 0x2e, 0xf4, 0xee};
        static const std::uint8_t test[4] = {0xd0, 0x48, 0x0f, 0x04};
        static const std::uint8_t streaming[4] = {0xe0, 0xec, 0x56, 0x54};
        std::uint8_t id[4];
        while (readExact(peer, id, 4)) {
            if (std::memcmp(id, set, 4) == 0) {
                std::uint8_t header[11];
                if (!readExact(peer, header, 11)) {
                    return;
                }
                // The last four header bytes hold the payload length, lowest byte first. For
                // 307200 bytes, a 640 x 480 grey picture, they are 00 B0 04 00. The top byte is
                // widened before the shift because 24 places could reach the sign bit of an int.
                const std::uint32_t bytes = header[7] | (header[8] << 8) | (header[9] << 16) |
                                            (static_cast<std::uint32_t>(header[10]) << 24);
                std::vector<std::uint8_t> pixels(bytes);
                if (!readExact(peer, pixels.data(), bytes)) {
                    return;
                }
                // Recorded only once the whole picture has been read. record() locks the mutex
                // itself and the mutex is not recursive, so the guard for the flag has to come
                // after it.
                record("SetCameraSource");
                std::lock_guard<std::mutex> guard(m_mutex);
                m_overridden = true;
            } else if (std::memcmp(id, unset, 4) == 0) {
                record("UnsetCameraSource");
                std::lock_guard<std::mutex> guard(m_mutex);
                m_overridden = false;
            } else if (std::memcmp(id, get, 4) == 0) {
                record("GetCamImgOverridden");
                // The answer repeats the identifier and adds one byte, 1 or 0. overridden() takes
                // the mutex, so it must not be held here.
                std::uint8_t answer[5] = {get[0], get[1], get[2], get[3],
                                          static_cast<std::uint8_t>(overridden() ? 1 : 0)};
                ::send(peer, answer, sizeof(answer), MSG_NOSIGNAL);
            } else if (std::memcmp(id, streaming, 4) == 0) {
                std::uint8_t flags[4];
                // The flags are not used but must be read, or they would be taken for the next
                // identifier. This request is not recorded, so expected lists leave it out.
                if (!readExact(peer, flags, 4)) {
                    return;
                }
            } else if (std::memcmp(id, test, 4) != 0) {
                // How many bytes follow is not known, so the next identifier could not be found
                // and the connection ends.
                return; // unknown request
            }
        }
    }

    const std::int32_t m_major;
    int m_listener = -1;
    // The connected client's descriptor, or -1 for none. The server thread and the destructor both
    // exchange it, so only one of them gets the descriptor.
    std::atomic<int> m_peer{-1};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    bool m_overridden = false;
};

} // namespace

// One real server process, started in initTestCase(), serves the tests that need images analysed.
// Those about the reset question and the version check each make a FakeToolServer of their own.
// Since the real server outlives a test, tests that sent it an image and go on using it unset the
// source before they leave.
class ToolClientServerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<quorva::test::ServerProcess> m_server;

    // A failed check in here returns from this helper only. The failure is recorded, but the
    // calling test goes on.
    static void connectTool(tirsel::client::Client& client)
    {
        QVERIFY(quorva::test::connectWithRetries(client));
        QCOMPARE(client.state(), quorva::com::client::Client::Connected);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<quorva::test::ServerProcess>(QUORVA_SERVER_PROGRAM,
                                                                 m_dir.path().toStdString());
        QVERIFY(m_server->started());
        // The process running is not enough: the start message is awaited so that tests do not
        // begin during start-up.
        QVERIFY(m_server->waitForOutput("Quorva Server 1.7.0 Build 20111227 started."));
    }

    void cleanupTestCase()
    {
        // The pointer is still null if initTestCase() stopped before making the server.
        if (m_server) {
            m_server->signal(SIGTERM);
            QVERIFY(m_server->waitForExit().has_value());
        }
    }

    void connectChecksVersionAndFetchesNothing()
    {
        tirsel::test::PrompterScope prompter;
        // Needed for the disconnect at the end: the real server reports its source as overridden,
        // so the question comes up, and No disconnects without a reset.
        prompter->answers.push_back(QMessageBox::No);
        tirsel::client::Client client;
        StreamRecorder recorder(client);
        // The client's own value from before the connection. Finding it unchanged afterwards, with
        // a single connection notice and no other, shows that connecting did not load the server's
        // configuration.
        const std::int32_t shutter = client.cameraConfig().ShutterTime;
        connectTool(client);
        QCOMPARE(client.imageWidth.load(), 640);
        QCOMPARE(client.imageHeight.load(), 480);
        QCOMPARE(recorder.notices(), std::vector<int>{UpdateEvent::ConnectionChanged});
        QCOMPARE(client.cameraConfig().ShutterTime, shutter);
        // The program's still-image camera counts as overridden from the start.
        QVERIFY(client.requestImageOverridden());
        QVERIFY(client.disconnect());
        QCOMPARE(client.state(), quorva::com::client::Client::Disconnected);
    }

    void eachImageGivesOneStreamWithItsObjects()
    {
        tirsel::test::PrompterScope prompter;
        prompter->answers.push_back(QMessageBox::No);
        tirsel::client::Client client;
        StreamRecorder recorder(client);
        connectTool(client);
        client.setStreamingConfig(15);
        // Neighbouring counts differ, so a repeated or late Stream of the previous image cannot
        // pass for the current one.
        const std::vector<int> sent = {2, 5, 1, 3};
        for (std::size_t i = 0; i < sent.size(); ++i) {
            client.setCameraSource(squares(sent[i]));
            // The next image goes only after this one's Stream, so a second Stream of an image
            // would show up with the wrong objects.
            QVERIFY2(recorder.waitForStreams(i + 1), "no Stream for a sent image");
        }
        QVERIFY(client.requestImageOverridden());
        // Nothing more is on its way: the query is answered after every Stream sent before it.
        QCOMPARE(recorder.counts(), sent);
        client.unsetCameraSource();
        // The result is ignored, as this camera reports overridden even after the reset. The call
        // serves as a round trip: once it returns, the server has handled the unset request before
        // it.
        client.requestImageOverridden();
        // Here the timeout is the expected outcome, so a passing run spends the full second.
        QVERIFY(!recorder.waitForStreams(sent.size() + 1, 1s));
        QCOMPARE(recorder.counts(), sent);
        QVERIFY(client.disconnect());
    }

    void configurationChannelServesAtTheSameTime()
    {
        tirsel::client::Client tool;
        StreamRecorder toolStreams(tool);
        connectTool(tool);
        tool.setStreamingConfig(15);

        quorva::com::client::Client configuration;
        StreamRecorder configurationStreams(configuration);
        QVERIFY(quorva::test::connectWithRetries(configuration, 7453));
        QCOMPARE(configuration.state(), quorva::com::client::Client::Connected);
        configuration.setStreamingConfig(15);
        // Starts from the configuration fetched on connecting and changes one field, so the other
        // settings go back as they were.
        quorva::camera::CameraConfig camera = configuration.cameraConfig();
        camera.ShutterTime = 12345;
        configuration.setCameraConfig(camera);
        // Taken before the tool sends its image. Waiting for three more than this asks for Streams
        // that arrive from now on, not ones already counted.
        const std::size_t before = configurationStreams.counts().size();

        tool.setCameraSource(squares(4));
        QVERIFY(toolStreams.waitForStreams(1));
        QCOMPARE(toolStreams.counts(), std::vector<int>{4});
        // The configuration client keeps receiving the camera's stream meanwhile.
        QVERIFY(configurationStreams.waitForStreams(before + 3));
        QCOMPARE(configuration.state(), quorva::com::client::Client::Connected);
        configuration.disconnect();

        // Its setter reached the server: the next configuration client fetches the new value.
        quorva::com::client::Client second;
        QVERIFY(quorva::test::connectWithRetries(second, 7453));
        QCOMPARE(second.cameraConfig().ShutterTime, 12345);
        second.disconnect();

        tool.unsetCameraSource();
        tool.requestImageOverridden();
        // The qualified call uses the base class's disconnect and so skips the reset question, for
        // which this test has set up no prompter.
        tool.quorva::com::client::Client::disconnect();
    }

    void overrideQueryAnswersOneAfterAnImage()
    {
        // The program's still-image camera reports its source as overridden at all times, so only
        // the answer after an image is the same for every camera.
        tirsel::client::Client client;
        connectTool(client);
        client.setCameraSource(squares(2));
        QVERIFY(client.requestImageOverridden());
        // The answer is both returned and kept in the client's field, so both are checked.
        QVERIFY(client.imageOverridden.load());
        client.unsetCameraSource();
        client.requestImageOverridden();
        client.quorva::com::client::Client::disconnect();
    }

    void disconnectAsksOnlyWhileTheImageIsOverridden_data()
    {
        QTest::addColumn<bool>("override");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("overriddenAfter");
        const QString set = QStringLiteral("SetCameraSource");
        const QString get = QStringLiteral("GetCamImgOverridden");
        const QString unset = QStringLiteral("UnsetCameraSource");
        // An answer of -1 means that no box may appear. Zero cannot serve for that, because
        // NoButton is 0 and is an answer of its own in a later row.
        QTest::newRow("camera's own image, no question")
            << false << -1 << true << QStringList{get} << false;
        QTest::newRow("cancel keeps the connection")
            << true << int(QMessageBox::Cancel) << false << QStringList{set, get} << true;
        QTest::newRow("box closed otherwise keeps the connection")
            << true << int(QMessageBox::NoButton) << false << QStringList{set, get} << true;
        QTest::newRow("no leaves the tool image")
            << true << int(QMessageBox::No) << true << QStringList{set, get} << true;
        // Traced: the image is set, disconnect() queries and gets 1, Yes sends the unset, and a
        // second query follows before the connection is closed.
        QTest::newRow("yes resets before disconnecting")
            << true << int(QMessageBox::Yes) << true << QStringList{set, get, unset, get} << false;
    }

    void disconnectAsksOnlyWhileTheImageIsOverridden()
    {
        QFETCH(bool, override);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(QStringList, requests);
        QFETCH(bool, overriddenAfter);
        FakeToolServer server;
        QVERIFY(server.port != 0);
        tirsel::test::PrompterScope prompter;
        if (answer >= 0) {
            // With -1 nothing is queued, and the number of boxes checked below must then be zero.
            prompter->answers.push_back(static_cast<QMessageBox::StandardButton>(answer));
        }
        tirsel::client::Client client;
        client.connect("127.0.0.1", server.port);
        if (override) {
            client.setCameraSource(squares(1));
        }
        QCOMPARE(client.disconnect(), result);
        // A false result must leave the client connected and a true one must not, so the two
        // values are always opposite.
        QCOMPARE(client.state() == quorva::com::client::Client::Connected, !result);
        QCOMPARE(prompter->boxes.size(), std::size_t(answer >= 0 ? 1 : 0));
        if (answer >= 0) {
            QCOMPARE(prompter->boxes.front().title, QStringLiteral("Reset camera image?"));
            QCOMPARE(prompter->boxes.front().text,
                     QStringLiteral("The original image sensor data is still overridden with "
                                    "user image data. Do you want to reset the image source?"));
            QCOMPARE(prompter->offered.front(),
                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        }
        QStringList seen;
        // No waiting is needed here. Each expected list ends with the query, and the fake server
        // records a request before it answers, so the list is complete once disconnect() has its
        // answer.
        for (const std::string& name : server.requests()) {
            seen << QString::fromStdString(name);
        }
        QCOMPARE(seen, requests);
        QCOMPARE(server.overridden(), overriddenAfter);
        // After the two rows that keep the connection the client is still connected. The base
        // class closes it without asking again, as no second answer is queued.
        client.quorva::com::client::Client::disconnect();
    }

    void serverOfAnotherVersionIsRefused()
    {
        // Only the major version differs from the greeting the other tests accept.
        FakeToolServer server(2);
        QVERIFY(server.port != 0);
        tirsel::client::Client client;
        try {
            client.connect("127.0.0.1", server.port);
            // Reached only if connect() did not throw. QFAIL records the failure and returns, so
            // the handler below is not involved.
            QFAIL("connected to a server of another version");
        } catch (const quorva::com::client::ClientException& e) {
            QCOMPARE(QString::fromLatin1(e.what()),
                     QStringLiteral("Wrong server version. Please install a compatible server or "
                                    "update the Dolvane client."));
        }
        // The refusal comes after the socket was connected, so the client must also have gone back
        // to its disconnected state.
        QCOMPARE(client.state(), quorva::com::client::Client::Disconnected);
    }

    void disconnectWithoutConnectionAsksNothing()
    {
        tirsel::test::PrompterScope prompter;
        tirsel::client::Client client;
        // The flag alone would call for the question, so this shows that disconnect() also depends
        // on there being a connection.
        client.imageOverridden = true; // an answer of an earlier connection
        QVERIFY(client.disconnect());
        QVERIFY(prompter->boxes.empty());
    }
};

QTEST_MAIN(ToolClientServerTest)
#include "ToolClientServerTest.moc"
