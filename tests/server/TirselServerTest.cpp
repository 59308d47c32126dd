/*
 * Runs a whole Server in a fresh folder and talks to its Tirsel port as the test tool does,
 * checking which Streams, log lines and answers come back. An image sent with SetCameraSource
 * takes the place of the camera picture, passes through the pipeline and is answered by one Stream
 * with the parts chosen through ConfigStreaming. Some tests also reach into the server's divider
 * and database, or open a second client on the configuration port. Message bodies must be read
 * completely, since the next message id follows directly.
 */
#include "server/TirselServer.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "client/database/TemplateLearning.h"
#include "server/Server.h"
#include "tests/server/LogRecorder.h"
#include "tests/server/ServerHarness.h"
#include "vision/analysis/FrameObject.h"
#include "vision/database/Template.h"

namespace {

using quorva::com::server::Server;
using quorva::test::ChannelClient;
using quorva::test::le16;
using quorva::test::le32;
using quorva::test::Millis;
using quorva::test::readLe16;
using quorva::test::readLe32;

// Image body of a grey image with a white rectangle (width x height, rectangle at x0, y0).
std::string imageBody(std::int16_t width, std::int16_t height, int x0, int y0, int w, int h)
{
    // The header is 11 bytes: three single bytes, two each for width and height, and a four-byte
    // pixel count, 307200 for 640 x 480.
    std::string body;
    body.push_back(1);
    body.push_back(0);
    body.push_back(0);
    body += le16(width).substr(0, 2);
    body += le16(height).substr(0, 2);
    body += le32(static_cast<std::int32_t>(width) * height);
    std::string pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), '\0');
    // The rectangle is not clipped, so it must lie inside the image. A size of 0 x 0 leaves the
    // image black.
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = static_cast<char>(255);
        }
    }
    return body + pixels;
}

// Keeps the first object of the next processed frame of an override image.
class FirstObjectGrabber : public quorva::util::Listener<quorva::breakup::FrameProcessedEvent> {
public:
    // Runs while the test thread may sit in wait(), hence the mutex. A null counter or the value
    // 255 is taken as a frame that does not belong to an override image. The object is stored by
    // value because the event's frame is only borrowed, and later frames leave it unchanged.
    void onEvent(const quorva::breakup::FrameProcessedEvent& event) override
    {
        if (event.overrideCounter == nullptr || *event.overrideCounter == 255 ||
            event.frame == nullptr || event.frame->ObjectCount < 1) {
            return;
        }
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_object) {
            m_object = event.frame->Objects[0];
            m_ready.notify_all();
        }
    }
    // Returns at once if the object arrived before the call, because the predicate is tested
    // first. After 10 seconds without one the result is empty.
    std::optional<quorva::analysis::FrameObject> wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait_for(lock, Millis(10000), [this] { return m_object.has_value(); });
        return m_object;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::optional<quorva::analysis::FrameObject> m_object;
};

class TirselServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder name, which keeps the files of different tests
        // apart.
        m_dir = quorva::test::freshFolder(
            std::string("tirsel_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_options = quorva::test::freeOptions(m_dir);
        m_server = std::make_unique<Server>(m_options);
        m_server->start();
        m_client = std::make_unique<ChannelClient>(m_options.tirselPort);
        ASSERT_TRUE(m_client->connected());
        ASSERT_TRUE(m_client->hello());
    }
    // The client leaves before the server goes down, and the folder is deleted last, when the
    // server no longer exists. Resetting a null pointer is harmless, which matters when SetUp
    // stopped early.
    void TearDown() override
    {
        m_client.reset();
        m_server.reset();
        std::filesystem::remove_all(m_dir);
    }

    // The next Stream within the deadline, skipping keep-alives and log updates.
    std::optional<std::string> nextStream(Millis deadline)
    {
        // One fixed end time, so that a steady flow of keep-alives cannot prolong the wait.
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<Millis>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            const auto id = m_client->nextId(left);
            if (!id) {
                return std::nullopt;
            }
            if (*id == quorva::test::messageId("Stream")) {
                std::string body;
                if (!m_client->readStreamBody(&body)) {
                    return std::nullopt;
                }
                return body;
            }
            // A log update has a body that must be consumed, while a keep-alive is just an id.
            // Other messages are reported as a test failure.
            if (*id == quorva::test::messageId("LogUpdate")) {
                if (!m_client->readLogUpdateBody()) {
                    return std::nullopt;
                }
            } else if (*id != quorva::test::messageId("TestConnection")) {
                ADD_FAILURE() << "unexpected message " << *id;
                return std::nullopt;
            }
        }
    }

    std::filesystem::path m_dir;
    quorva::com::server::ServerOptions m_options;
    std::unique_ptr<Server> m_server;
    std::unique_ptr<ChannelClient> m_client;
};

TEST_F(TirselServerTest, EachImageGetsExactlyOneStreamWithItsFrameAndMatchings)
{
    // Learn the rectangle from the pipeline's own frame of that image.
    FirstObjectGrabber grabber;
    // Registered before the image is sent so that its first frame cannot be missed. The qualified
    // name selects the Observable base for this event type.
    m_server->divider().quorva::util::Observable<quorva::breakup::FrameProcessedEvent>::addListener(
        &grabber);
    const std::string rectangle = imageBody(640, 480, 200, 150, 160, 100);
    m_client->send("SetCameraSource", rectangle);
    const auto object = grabber.wait();
    // The grabber lives on this stack, so it has to be unregistered before the ASSERT below can
    // leave the function.
    m_server->divider()
        .quorva::util::Observable<quorva::breakup::FrameProcessedEvent>::removeListenerAndWait(
            &grabber);
    ASSERT_TRUE(object);
    quorva::database::Template learned;
    // Template 7 is made from the object as the pipeline saw it, so sending the identical image
    // again should match it.
    quorva::database::learnTemplate(learned, 7, *object);
    m_server->database().setTemplates(std::span<const quorva::database::Template>(&learned, 1));
    // No selection was made: that image's Stream carries the flags alone.
    auto first = nextStream(Millis(10000));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->empty());

    // The explicit length is needed because the literal starts with a NUL. The last two bytes ask
    // for the frame and the matchings.
    m_client->send("ConfigStreaming", std::string("\0\0\x01\x01", 4));
    m_client->send("SetCameraSource", rectangle);
    const auto stream = nextStream(Millis(15000));
    ASSERT_TRUE(stream);
    // Frame: one object; matchings: one, of template 7.
    EXPECT_EQ(readLe16(*stream, 28 + 0), 1);
    // Counted from the end, where the matchings are: a 10-byte head with the count at 8, then one
    // 20-byte record that starts with the template id. This holds for exactly one matching, which
    // the next check confirms.
    const std::size_t matchings = stream->size() - (10 + 20);
    EXPECT_EQ(readLe16(*stream, matchings + 8), 1);
    EXPECT_EQ(readLe16(*stream, matchings + 10), 7);
    // Later frames of the same image push nothing.
    EXPECT_FALSE(nextStream(Millis(700)));
}

TEST_F(TirselServerTest, WrongSizeImageIsLoggedAndGetsNoStream)
{
    // Created before anything is sent, so that the log line cannot slip by.
    quorva::test::LogRecorder log;
    m_client->send("SetCameraSource", imageBody(640, 480, 10, 10, 50, 50));
    m_client->send("SetCameraSource", imageBody(320, 240, 10, 10, 50, 50));
    EXPECT_TRUE(log.waitFor("Could not override image source: "));
    // Neither the refused image nor the one before it is answered as if it were the new one.
    EXPECT_FALSE(nextStream(Millis(1000)));
    // A refused image must not block later ones: the right size gets its Stream again.
    m_client->send("SetCameraSource", imageBody(640, 480, 300, 200, 40, 40));
    EXPECT_TRUE(nextStream(Millis(15000)));
    EXPECT_TRUE(m_server->tirselServer().isConnected());
}

TEST_F(TirselServerTest, OverrideQueriesAndKeepAlive)
{
    m_client->send("GetCamImgOverridden");
    ASSERT_TRUE(m_client->waitFor("GetCamImgOverridden"));
    // One byte follows the id. It is expected to be 1 although this test has sent no image.
    const auto answer = m_client->bytes(1);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[0], 1);
    m_client->send("UnsetCameraSource");
    ASSERT_TRUE(m_client->waitFor("TestConnection", Millis(5000)));
}

TEST_F(TirselServerTest, RapidOverridesUnsetsAndQueriesNeverHang)
{
    const std::string image = imageBody(640, 480, 100, 100, 80, 60);
    std::atomic<bool> done{false};
    // Limits the exchange to about 600 x 100 ms = 60 seconds. It aborts the process because a test
    // thread stuck in a blocking call could not report the failure itself.
    std::thread watchdog([&done] {
        for (int i = 0; i < 600 && !done; ++i) {
            std::this_thread::sleep_for(Millis(100));
        }
        if (!done) {
            std::fprintf(stderr, "watchdog: the test-tool server hangs\n");
            std::abort();
        }
    });
    int queries = 0;
    // The 300 rounds send 100 of each message without reading anything, so the server must cope
    // with commands while its own output waits.
    for (int i = 0; i < 300; ++i) {
        switch (i % 3) {
        case 0:
            ASSERT_TRUE(m_client->send("SetCameraSource", image));
            break;
        case 1:
            ASSERT_TRUE(m_client->send("UnsetCameraSource"));
            break;
        default:
            ASSERT_TRUE(m_client->send("GetCamImgOverridden"));
            ++queries;
            break;
        }
    }
    // Every query is answered, in order, between the pushes.
    for (int answered = 0; answered < queries; ++answered) {
        ASSERT_TRUE(m_client->waitFor("GetCamImgOverridden", Millis(20000))) << answered;
        // The answer byte has to be taken before looking for the next id, or it would be read as
        // part of one.
        ASSERT_TRUE(m_client->bytes(1));
    }
    done = true;
    watchdog.join();
    EXPECT_TRUE(m_server->tirselServer().isConnected());
}

TEST_F(TirselServerTest, ImageWithALyingByteCountEndsTheConnection)
{
    quorva::test::LogRecorder log;
    // Keeps the first 3 + 2 + 2 = 7 bytes, then claims 2147483647 pixels instead of 307200 and
    // sends none. The server has to end the connection and still serve a new client.
    std::string body = imageBody(640, 480, 0, 0, 0, 0).substr(0, 7);
    body += le32(0x7fffffff);
    m_client->send("SetCameraSource", body);
    EXPECT_TRUE(m_client->wire().waitForClose());
    EXPECT_TRUE(log.waitFor("Lost connection to Tirsel. "));
    ChannelClient next(m_options.tirselPort);
    EXPECT_TRUE(next.hello());
}

// The configuration client's original image within a few Streams: its pixels, or nothing when
// no Stream carried one.
std::optional<std::string> nextOriginalImage(ChannelClient& client)
{
    for (int i = 0; i < 20; ++i) {
        if (!client.waitFor("Stream")) {
            return std::nullopt;
        }
        std::string body;
        const auto flags = client.readStreamBody(&body);
        if (!flags) {
            return std::nullopt;
        }
        // Bit 0 of the flags announces the original image. It is read from the start of the body
        // with the layout of imageBody: pixel count at offset 7, pixels from 11.
        if ((*flags & 1) != 0 && body.size() > 11) {
            return body.substr(11, static_cast<std::size_t>(readLe32(body, 7)));
        }
    }
    return std::nullopt;
}

TEST_F(TirselServerTest, TestToolSelectionNeverTakesTheOriginalImageFromTheConfigurationClient)
{
    ChannelClient dolvane(m_options.configPort);
    ASSERT_TRUE(dolvane.connected());
    ASSERT_TRUE(dolvane.hello());
    // Only the first byte is set, which selects the original image for this client.
    ASSERT_TRUE(dolvane.send("ConfigStreaming", std::string("\x01\0\0\0", 4)));
    const auto live = nextOriginalImage(dolvane);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->size(), 640u * 480u);

    // The test tool wants no part at all and sends a white rectangle.
    m_client->send("ConfigStreaming", std::string(4, '\0'));
    m_client->send("SetCameraSource", imageBody(640, 480, 200, 150, 160, 100));
    const auto toolStream = nextStream(Millis(15000));
    ASSERT_TRUE(toolStream);
    EXPECT_TRUE(toolStream->empty());
    // The configuration client's camera image follows the test tool's image.
    const std::size_t insideRectangle = 200u * 640u + 250u;
    bool followed = false;
    // Streams made before the change may still arrive first, so up to ten images are examined.
    for (int i = 0; i < 10 && !followed; ++i) {
        const auto original = nextOriginalImage(dolvane);
        ASSERT_TRUE(original);
        followed = original->size() == 640u * 480u &&
                   static_cast<unsigned char>((*original)[insideRectangle]) == 255;
    }
    EXPECT_TRUE(followed);

    // The test tool leaving takes only its own share away.
    m_client.reset();
    // The server notices the closed connection in its own time, so this polls for roughly 1000 x
    // 10 ms = 10 seconds.
    for (int i = 0; i < 1000 && m_server->tirselServer().isConnected(); ++i) {
        std::this_thread::sleep_for(Millis(10));
    }
    ASSERT_FALSE(m_server->tirselServer().isConnected());
    for (int i = 0; i < 3; ++i) {
        const auto original = nextOriginalImage(dolvane);
        ASSERT_TRUE(original);
        EXPECT_EQ(original->size(), 640u * 480u);
    }
}

TEST_F(TirselServerTest, TestToolReconnectsAfterLeaving)
{
    // There is no pause before reconnecting, so the new client must be served even if the server
    // has yet to notice that the old one left.
    m_client.reset();
    ChannelClient next(m_options.tirselPort);
    ASSERT_TRUE(next.connected());
    EXPECT_TRUE(next.hello());
}

} // namespace
