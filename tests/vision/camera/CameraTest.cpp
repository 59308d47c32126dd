/*
 * Runs a Camera with its capture thread and checks what its listeners get to see. The test thread
 * opens, overrides, configures and closes the camera, while the recorder collects frames and log
 * entries in one sequence, in order of arrival. A test waits until a certain frame or log entry
 * has come and then goes through the whole sequence, so that the order is checked and not just the
 * final state. Handlers run on the capture thread and often use locals of the test body, so the
 * camera has to be closed before those locals are gone.
 */
#include "vision/camera/Camera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/vision/camera/CaptureRecorder.h"
#include "vision/camera/CameraException.h"
#include "vision/camera/CameraFactory.h"
#include "vision/image/Image.h"
#include "vision/logging/LogEntry.h"
#include "vision/logging/Logging.h"

namespace {

using quorva::camera::Camera;
using quorva::camera::CameraConfig;
using quorva::camera::CameraException;
using quorva::camera::test::CaptureRecorder;
using quorva::image::Image;
using Record = CaptureRecorder::Record;

constexpr std::uint8_t NoOverride = Camera::NoOverride;

// One grey value fills the whole image, so a single number in a record is enough to tell which
// image a frame shows. The default size is the one the camera accepts.
Image greyImage(std::uint8_t value, std::int16_t width = 640, std::int16_t height = 480)
{
    Image image(width, height);
    image.fill(value);
    return image;
}

std::vector<Record> framesOf(const std::vector<Record>& records)
{
    // The order of arrival is kept, so front and back of the result are the first and the last
    // frame.
    std::vector<Record> frames;
    for (const Record& r : records) {
        if (r.isFrame) {
            frames.push_back(r);
        }
    }
    return frames;
}

// Runs its action when the test body ends, also after a failed ASSERT: listeners that use the
// body's locals must be off the capture thread before those locals are destroyed.
class AtScopeExit {
public:
    explicit AtScopeExit(std::function<void()> action) : m_action(std::move(action)) {}
    ~AtScopeExit() { m_action(); }
    AtScopeExit(const AtScopeExit&) = delete;
    AtScopeExit& operator=(const AtScopeExit&) = delete;

private:
    std::function<void()> m_action;
};

// Compares the complete text, not a part of it. A missing exception is reported without leaving
// the test, while an exception of another type passes through and ends it.
template <typename F> void expectCameraException(F&& call, const std::string& text)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << text << "\"";
    } catch (const CameraException& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quorva::logging::Logging::singleton().setLogToConsole(false);
        quorva::logging::Logging::singleton().addListener(
            static_cast<quorva::util::Listener<quorva::logging::LogEvent>*>(&recorder));
        camera.addListener(&recorder);
    }

    void TearDown() override
    {
        // Closing comes first so that the capture thread is done with the recorder before it is
        // removed. The logger is a singleton that outlives the fixture, so a recorder left
        // registered there would be called after its destruction.
        camera.close();
        camera.removeListener(&recorder);
        quorva::logging::Logging::singleton().removeListener(
            static_cast<quorva::util::Listener<quorva::logging::LogEvent>*>(&recorder));
    }

    // Waits until the capture thread has shut the camera down.
    bool waitUntilClosed()
    {
        // Needed after a close on the capture thread, which cannot wait for its own end. The
        // deadline turns a camera that never closes into a failed assertion instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (camera.isOpen()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Declared before the camera, so it is destroyed after it and still exists while the camera
    // goes down.
    CaptureRecorder recorder;
    Camera camera;
};

TEST_F(CameraTest, CapturesBlackStillImageUntilOverridden)
{
    camera.open();
    ASSERT_TRUE(recorder.waitForFrames(2));

    const Image white = greyImage(255);
    const std::uint8_t counter = camera.overrideImageSource(&white);
    EXPECT_EQ(counter, 0);
    ASSERT_TRUE(recorder.waitForFrameWithCounter(counter));
    camera.close();

    // Once a frame with the new counter has been seen, no frame of the own source may follow. The
    // flag makes this a check of the order: black frames are fine before the override and an error
    // after it.
    bool overridden = false;
    for (const Record& frame : framesOf(recorder.records())) {
        EXPECT_EQ(frame.source, &camera);
        EXPECT_EQ(frame.width, 640);
        EXPECT_EQ(frame.height, 480);
        EXPECT_FALSE(frame.hasOriginal);
        if (frame.counter == counter) {
            overridden = true;
            EXPECT_EQ(frame.binarizedValue, 255);
        } else {
            EXPECT_FALSE(overridden) << "a frame of the own source after the override";
            EXPECT_EQ(frame.counter, NoOverride);
            EXPECT_EQ(frame.binarizedValue, 0);
        }
    }
}

TEST_F(CameraTest, OverrideCounterArrivesWithExactlyTheFramesOfItsImage)
{
    CameraConfig config;
    config.ThresholdLow = 100;
    config.ThresholdHigh = 200;
    camera.open(&config);
    camera.setOriginalImageEnabled(true);
    ASSERT_TRUE(recorder.waitForFrames(1));

    // Once round the counter and over its wrap from 63 to 0.
    std::uint8_t expected = 0;
    std::uint8_t previousCounter = NoOverride;
    // The range is 64, so 66 rounds give the counters 0 to 63 and then 0 and 1 again.
    for (int i = 0; i < Camera::OverrideCounterRange + 2; ++i) {
        SCOPED_TRACE("override " + std::to_string(i));
        // The values run 11, 48, 85, 122 and so on. 37 is odd, so none of the 66 values repeats,
        // and a frame that still shows an older image is noticed. With the limits 100 and 200, 85
        // must binarize to 0 and 122 to 255.
        const auto value = static_cast<std::uint8_t>((i * 37 + 11) % 256);
        const Image image = greyImage(value);
        // Taken before the override, so the check below skips older rounds but includes the frames
        // that were still under way when the new image was set.
        const std::size_t start = recorder.records().size();
        const std::uint8_t counter = camera.overrideImageSource(&image);
        ASSERT_EQ(counter, expected);
        ASSERT_TRUE(recorder.waitForFrameWithCounter(counter));
        expected = static_cast<std::uint8_t>((expected + 1) % Camera::OverrideCounterRange);

        // Frames of the previous image may still come before; from the first frame under the
        // new counter on, every frame shows the new image.
        bool reached = false;
        const auto records = recorder.records();
        for (std::size_t k = start; k < records.size(); ++k) {
            const Record& frame = records[k];
            if (!frame.isFrame) {
                continue;
            }
            // Stays true once set. Before that point the previous counter is required, and after
            // it the new one, so a frame that falls back to the old counter fails.
            reached = reached || frame.counter == counter;
            if (!reached) {
                ASSERT_EQ(frame.counter, i == 0 ? NoOverride : previousCounter);
                continue;
            }
            ASSERT_EQ(frame.counter, counter);
            ASSERT_TRUE(frame.hasOriginal);
            ASSERT_EQ(frame.originalValue, value);
            ASSERT_EQ(frame.binarizedValue, value >= 100 && value <= 200 ? 255 : 0);
        }
        previousCounter = counter;
    }

    const std::uint8_t reset = camera.overrideImageSource(nullptr);
    EXPECT_EQ(reset, NoOverride);
    ASSERT_TRUE(recorder.waitForFrameWithCounter(NoOverride));
    EXPECT_EQ(framesOf(recorder.records()).back().originalValue, 0);

    // After the own source the numbering starts at 0 again.
    const Image white = greyImage(255);
    EXPECT_EQ(camera.overrideImageSource(&white), 0);
}

// Two overrides before the next grab: both count from the same counter and only the second
// image is ever grabbed.
TEST_F(CameraTest, OverridesBeforeTheNextGrabShareTheirCounter)
{
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool holding = false;
    bool release = false;
    // Holds the capture thread inside its first frame, so that both overrides fall between two
    // grabs. The wait gives up the mutex, so the test thread can set the release flag, and ends by
    // itself after 30 seconds if the release never comes.
    recorder.onFrame = [&](const quorva::camera::ImageEvent&) {
        std::unique_lock<std::mutex> lock(gateMutex);
        if (!release) {
            holding = true;
            gateChanged.notify_all();
            gateChanged.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
        }
    };
    // The release must come before close, because close would otherwise wait for a capture thread
    // that is still held in the handler. The inner block gives the mutex back first, since the
    // handler needs it to wake up.
    const AtScopeExit closeFirst([&] {
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            release = true;
        }
        gateChanged.notify_all();
        camera.close();
    });
    camera.open();
    camera.setOriginalImageEnabled(true);
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        // Without this wait the first override could be set before the capture thread is held, and
        // its image would be grabbed.
        ASSERT_TRUE(gateChanged.wait_for(lock, std::chrono::seconds(30), [&] { return holding; }));
    }

    const Image first = greyImage(50);
    const Image second = greyImage(150);
    // The counter moves on from the last grabbed image, not from the last request. Nothing is
    // grabbed between the two calls, so both get 0, and that counter stands for the second image.
    const std::uint8_t firstCounter = camera.overrideImageSource(&first);
    const std::uint8_t secondCounter = camera.overrideImageSource(&second);
    EXPECT_EQ(firstCounter, 0);
    EXPECT_EQ(secondCounter, 0);
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        release = true;
    }
    gateChanged.notify_all();

    ASSERT_TRUE(recorder.waitForFrameWithCounter(0));
    ASSERT_TRUE(recorder.waitForFrames(1));
    for (const Record& frame : framesOf(recorder.records())) {
        EXPECT_NE(frame.originalValue, 50);
        if (frame.counter == 0) {
            EXPECT_EQ(frame.originalValue, 150);
        }
    }
}

TEST_F(CameraTest, ConfigChangeTakesEffectOnTheNextFrameAndIsLogged)
{
    camera.open();
    ASSERT_TRUE(recorder.waitForFrames(2));

    // Inversion makes the effect visible on the black image: its binarized value goes from 0 to
    // 255.
    CameraConfig inverted;
    inverted.Invert = true;
    camera.setConfig(inverted);
    ASSERT_TRUE(recorder.waitForLog("Config changed."));
    ASSERT_TRUE(recorder.waitForFrames(2));
    EXPECT_EQ(camera.getConfig(), inverted);

    // The log entry lies in the same sequence as the frames and so marks the exact point of the
    // change. A frame before it must show 0, a frame after it 255.
    bool changed = false;
    std::size_t framesAfter = 0;
    for (const Record& r : recorder.records()) {
        if (!r.isFrame) {
            if (r.text == "Config changed.") {
                EXPECT_EQ(r.level, quorva::logging::INFO);
                changed = true;
            }
            continue;
        }
        EXPECT_EQ(r.binarizedValue, changed ? 255 : 0) << (changed ? "after" : "before");
        framesAfter += changed ? 1 : 0;
    }
    EXPECT_GE(framesAfter, 2u);
    EXPECT_EQ(CaptureRecorder::logCount(recorder.records(), "Config changed."), 1u);
}

TEST_F(CameraTest, WrongSizeOverrideIsRefusedWhenItIsSet)
{
    camera.open();
    camera.setOriginalImageEnabled(true);
    const Image white = greyImage(255);
    const std::uint8_t whiteCounter = camera.overrideImageSource(&white);
    ASSERT_TRUE(recorder.waitForFrameWithCounter(whiteCounter));

    const Image small = greyImage(0, 320, 240);
    expectCameraException([&] { camera.overrideImageSource(&small); },
                          "New still image has wrong dimension 320x240, expected 640x480.");
    // The size is right, so this image gets past the dimension check and is refused for having no
    // channels.
    const Image noChannels(640, 480, 0);
    expectCameraException([&] { camera.overrideImageSource(&noChannels); },
                          "New still image has no pixel data.");
    ASSERT_TRUE(recorder.waitForFrames(2));

    // The refused images took no counter: the next one follows the white image's.
    const Image grey = greyImage(128);
    const std::uint8_t greyCounter = camera.overrideImageSource(&grey);
    EXPECT_EQ(greyCounter, whiteCounter + 1);
    ASSERT_TRUE(recorder.waitForFrameWithCounter(greyCounter));
    camera.close();

    const auto records = recorder.records();
    // The refusal is logged as well as thrown, and just once.
    EXPECT_EQ(CaptureRecorder::logCount(
                  records, "New still image has wrong dimension 320x240, expected 640x480."),
              1u);
    // Each counter must go with one image only. A refused image that reached the capture thread
    // would show up here with a wrong value or an unexpected counter.
    for (const Record& frame : framesOf(records)) {
        if (frame.counter == whiteCounter) {
            EXPECT_EQ(frame.originalValue, 255);
        } else if (frame.counter == greyCounter) {
            EXPECT_EQ(frame.originalValue, 128);
        } else {
            EXPECT_EQ(frame.counter, NoOverride);
        }
    }
}

TEST_F(CameraTest, ColourOverrideIsGrabbedAsColourAndBinarizedFromItsFirstPlane)
{
    camera.open();
    camera.setOriginalImageEnabled(true);
    Image hsv(640, 480, 3, Image::FormatPlanar, Image::ColourSpaceHsv);
    hsv.fill(0);
    // Only the first plane gets 200, the other two stay 0. A binarized value of 255 is therefore
    // possible only if the first plane was used.
    std::fill(hsv.data(), hsv.data() + hsv.pixelCount(), std::uint8_t{200});
    const std::uint8_t counter = camera.overrideImageSource(&hsv);
    ASSERT_TRUE(recorder.waitForFrameWithCounter(counter));

    for (const Record& frame : framesOf(recorder.records())) {
        if (frame.counter == counter) {
            EXPECT_EQ(frame.originalChannels, 3);
            EXPECT_EQ(frame.originalValue, -1); // planes differ
            EXPECT_EQ(frame.binarizedValue, 255);
        }
    }
}

TEST_F(CameraTest, OriginalImageIsDeliveredOnlyWhileEnabled)
{
    camera.open();
    ASSERT_TRUE(recorder.waitForFrames(1));
    camera.setOriginalImageEnabled(true);
    // Two frames are awaited after each switch because one may already be in progress when the
    // switch is made. Only the last frame is then judged.
    ASSERT_TRUE(recorder.waitForFrames(2));
    EXPECT_TRUE(framesOf(recorder.records()).back().hasOriginal);
    camera.setOriginalImageEnabled(false);
    ASSERT_TRUE(recorder.waitForFrames(2));
    EXPECT_FALSE(framesOf(recorder.records()).back().hasOriginal);
    // The first frame came before the switch was touched, so a newly opened camera delivers no
    // original image.
    EXPECT_FALSE(framesOf(recorder.records()).front().hasOriginal);
}

TEST_F(CameraTest, ClosedCameraAnswersNotOpen)
{
    EXPECT_FALSE(camera.isOpen());
    expectCameraException([&] { camera.getConfig(); }, "Camera not open.");
    expectCameraException([&] { camera.isImageSourceOverridden(); }, "Camera not open.");
    expectCameraException([&] { camera.setOriginalImageEnabled(true); }, "Camera not open.");
    expectCameraException([&] { camera.imageWidth(); }, "Camera not open.");
    expectCameraException([&] { camera.imageHeight(); }, "Camera not open.");
    camera.close(); // closing a closed camera changes nothing
    EXPECT_EQ(CaptureRecorder::logCount(recorder.records(), "Camera closed."), 0u);
}

TEST_F(CameraTest, OpensClosesAndReopens)
{
    camera.open();
    EXPECT_TRUE(camera.isOpen());
    EXPECT_EQ(camera.imageWidth(), 640);
    EXPECT_EQ(camera.imageHeight(), 480);
    // True right after opening, before any override has been set. To tell whether a frame shows
    // the camera's own image, its counter must be compared with NoOverride.
    EXPECT_TRUE(camera.isImageSourceOverridden());
    EXPECT_EQ(camera.getConfig(), CameraConfig());
    ASSERT_TRUE(recorder.waitForFrames(1));
    expectCameraException([&] { camera.open(); }, "Camera already open.");

    camera.close();
    EXPECT_FALSE(camera.isOpen());
    const std::size_t framesAtClose = CaptureRecorder::frameCount(recorder.records());
    camera.close();

    CameraConfig config;
    // Differs from the default configuration, so the comparison after opening shows that the given
    // one was taken.
    config.ThresholdLow = 0;
    camera.open(&config);
    EXPECT_EQ(camera.getConfig(), config);
    ASSERT_TRUE(recorder.waitForFrames(1));
    camera.close();

    // A configuration given to a closed camera opens it.
    camera.setConfig(config);
    EXPECT_TRUE(camera.isOpen());
    ASSERT_TRUE(recorder.waitForFrames(1));
    camera.close();

    const auto records = recorder.records();
    EXPECT_GT(CaptureRecorder::frameCount(records), framesAtClose);
    // Three openings: the plain one, the one with a configuration and the one by setConfig. The
    // second close in a row had nothing to close, so the closings are three as well.
    EXPECT_EQ(CaptureRecorder::logCount(records, "Camera \"Still Image Camera (640x480)\" opened."),
              3u);
    EXPECT_EQ(CaptureRecorder::logCount(records, "Camera closed."), 3u);
    for (const Record& frame : framesOf(records)) {
        EXPECT_EQ(frame.counter, NoOverride);
    }
}

// A reopened camera starts with its own black image, so frames never carry an override counter
// of the closed one.
TEST_F(CameraTest, ReopenedCameraStartsWithItsOwnSource)
{
    camera.open();
    const Image white = greyImage(255);
    const std::uint8_t counter = camera.overrideImageSource(&white);
    ASSERT_TRUE(recorder.waitForFrameWithCounter(counter));
    camera.close();
    // Read after close, when the old capture thread adds no more records; what follows from this
    // index on belongs to the reopened camera.
    const std::size_t before = recorder.records().size();

    camera.open();
    ASSERT_TRUE(recorder.waitForFrames(2));
    const auto records = recorder.records();
    for (std::size_t i = before; i < records.size(); ++i) {
        if (records[i].isFrame) {
            EXPECT_EQ(records[i].counter, NoOverride);
            EXPECT_EQ(records[i].binarizedValue, 0);
        }
    }
}

TEST_F(CameraTest, CloseFromAListenerLeavesTheCameraReopenable)
{
    std::atomic<bool> closeNow{true};
    std::promise<std::string> outcome;
    recorder.onFrame = [&](const quorva::camera::ImageEvent&) {
        // Lets only the first frame through. Later frames, also those after the reopening, must
        // not close the camera again, and the promise can be fulfilled only once.
        if (!closeNow.exchange(false)) {
            return;
        }
        std::string result = "closed";
        try {
            camera.close();
            try {
                // On the capture thread open cannot wait for that same thread to end, so it has to
                // fail at once with "Camera already open." The text is collected in the result and
                // checked on the test thread, where a failed assertion can end the test.
                camera.open();
                result = "reopened on the capture thread";
            } catch (const CameraException& e) {
                result += std::string(", open: ") + e.what();
            }
        } catch (const std::exception& e) {
            result = std::string("close failed: ") + e.what();
        }
        outcome.set_value(result);
    };
    const AtScopeExit closeFirst([&] { camera.close(); });

    camera.open();
    // Fetching the future after opening is fine: the promise keeps its result even if the handler
    // has already set it.
    auto future = outcome.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(future.get(), "closed, open: Camera already open.");
    ASSERT_TRUE(waitUntilClosed());
    ASSERT_TRUE(recorder.waitForLog("Camera closed."));

    camera.open();
    EXPECT_TRUE(camera.isOpen());
    ASSERT_TRUE(recorder.waitForFrames(2));
}

// Right after a listener has closed the camera, while its capture thread is still on its way
// out, open and a configuration change from another thread must wait for it and open the camera
// again, not fail with "Camera already open." or keep a configuration that nothing applies.
TEST_F(CameraTest, OpenRightAfterAListenerClosedWaitsForTheCaptureThread)
{
    struct Row {
        const char* name;
        bool bySetConfig;
    };
    // Both ways to open the camera again have to wait for the old capture thread, so both go
    // through the same steps.
    const std::vector<Row> rows{{"setConfig", true}, {"open", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> closeNow{true};
        std::promise<void> closed;
        recorder.onFrame = [&](const quorva::camera::ImageEvent&) {
            if (!closeNow.exchange(false)) {
                return;
            }
            camera.close();
            closed.set_value();
            // Keeps the capture thread, and so the closing implementation, alive while the
            // other thread reopens.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        };
        // Runs at the end of each round, so the next one starts with a closed camera. The handler
        // refers to locals of the round and is cleared only after close, when no capture thread
        // can be calling it.
        const AtScopeExit closeFirst([&] {
            camera.close();
            recorder.onFrame = nullptr;
        });
        camera.open();
        auto future = closed.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);

        // The inverted configuration serves as the proof: it must be both reported by the camera
        // and visible in the frames, so a configuration that is stored but never applied fails.
        CameraConfig inverted;
        inverted.Invert = true;
        if (row.bySetConfig) {
            camera.setConfig(inverted);
        } else {
            EXPECT_NO_THROW(camera.open(&inverted));
        }
        ASSERT_TRUE(camera.isOpen());
        EXPECT_EQ(camera.getConfig(), inverted);
        // The black image binarizes to 255 under Invert.
        ASSERT_TRUE(recorder.waitUntil([](const std::vector<Record>& records) {
            return !records.empty() && records.back().isFrame &&
                   records.back().binarizedValue == 255;
        }));
    }
}

TEST_F(CameraTest, ExceptionFromAListenerIsLoggedAndCaptureGoesOn)
{
    struct Row {
        const char* name;
        std::function<void()> raise;
        const char* logged;
    };
    const std::vector<Row> rows = {
        {"camera exception", [] { throw CameraException("grab failed"); }, "grab failed"},
        {"standard exception", [] { throw std::runtime_error("bad frame"); }, "bad frame"},
        {"other exception", [] { throw 42; }, "Unknown error in the capture thread."},
    };
    std::mutex rowMutex;
    std::function<void()> pending;
    recorder.onFrame = [&](const quorva::camera::ImageEvent&) {
        std::function<void()> raise;
        {
            std::lock_guard<std::mutex> lock(rowMutex);
            // Taking the function out under the lock makes each exception occur once. A moved-from
            // std::function has no specified content, so it is emptied explicitly. The call itself
            // comes after the lock is released.
            raise = std::move(pending);
            pending = nullptr;
        }
        if (raise) {
            raise();
        }
    };
    const AtScopeExit closeFirst([&] { camera.close(); });
    camera.open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard<std::mutex> lock(rowMutex);
            pending = row.raise;
        }
        ASSERT_TRUE(recorder.waitForLog(row.logged));
        // A further frame after the logged error shows that the capture thread has survived it.
        ASSERT_TRUE(recorder.waitForFrames(1));
        EXPECT_TRUE(camera.isOpen());
    }
    for (const Record& r : recorder.records()) {
        if (!r.isFrame && (r.text == "grab failed" || r.text == "bad frame")) {
            EXPECT_EQ(r.level, quorva::logging::FATAL);
        }
    }
}

// The applier is asked before every override and every reset takes effect, on the capture
// thread and without the camera mutex: another thread can use the camera meanwhile.
TEST_F(CameraTest, StreamingApplierRunsBeforeOverrideWithoutTheCameraMutex)
{
    struct Applier : quorva::camera::PendingStreamingApplier {
        Camera* camera = nullptr;
        CaptureRecorder* recorder = nullptr;
        std::atomic<int> calls{0};
        std::atomic<int> blocked{0};
        std::atomic<std::size_t> framesAtLastCall{0};
        void applyPendingStreaming() override
        {
            // The number of frames so far is also the index of the next one: after frames 0 and 1
            // the count is 2, and the first frame after this call is number 2. The checks below
            // use it to find that frame.
            framesAtLastCall = CaptureRecorder::frameCount(recorder->records());
            // Reading the width from a second thread tests the mutex: if the capture thread held
            // it during this call, the other thread could not finish and the wait would run into
            // its limit. Asking from this thread would not show whether others are kept out.
            auto other = std::async(std::launch::async, [this] { return camera->imageWidth(); });
            if (other.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                ++blocked;
            }
            other.wait();
            camera->setOriginalImageEnabled(true); // what the test-tool server does
            ++calls;
        }
    } applier;
    applier.camera = &camera;
    applier.recorder = &recorder;
    camera.setPendingStreamingApplier(&applier);
    // The camera keeps a pointer to a local object, so it is closed and the pointer taken back
    // before that object is destroyed, also when an assertion ends the test early.
    const AtScopeExit closeFirst([&] {
        camera.close();
        camera.setPendingStreamingApplier(nullptr);
    });

    camera.open();
    ASSERT_TRUE(recorder.waitForFrames(2));
    // Opening alone does not call the applier; only an override or a reset does.
    EXPECT_EQ(applier.calls, 0);

    const Image grey = greyImage(130);
    const std::uint8_t counter = camera.overrideImageSource(&grey);
    ASSERT_TRUE(recorder.waitForFrameWithCounter(counter));
    EXPECT_EQ(applier.calls, 1);
    const auto frames = framesOf(recorder.records());
    ASSERT_GT(frames.size(), applier.framesAtLastCall.load());
    EXPECT_EQ(frames[applier.framesAtLastCall].counter, counter);
    // The applier's switch must already hold for the first frame of the new image, not just for a
    // later one.
    EXPECT_TRUE(frames[applier.framesAtLastCall].hasOriginal);

    camera.overrideImageSource(nullptr);
    ASSERT_TRUE(recorder.waitForFrameWithCounter(NoOverride));
    EXPECT_EQ(applier.calls, 2);
    EXPECT_EQ(applier.blocked, 0);
    camera.close();
    camera.setPendingStreamingApplier(nullptr);
}

// Log listeners (the servers push log entries to their peers and take their own locks) never
// run under the camera mutex, also for what the implementation logs on the capture thread.
TEST_F(CameraTest, LogListenersRunWithoutTheCameraMutex)
{
    struct Probe : quorva::util::Listener<quorva::logging::LogEvent> {
        Camera* camera = nullptr;
        std::atomic<int> probed{0};
        std::atomic<int> blocked{0};
        void onEvent(const quorva::logging::LogEvent& event) override
        {
            // Entries of other loggers are passed over, as they say nothing about the camera's
            // mutex.
            if (*event.loggerName != "Camera") {
                return;
            }
            auto other = std::async(std::launch::async, [this] { return camera->imageWidth(); });
            if (other.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                ++blocked;
            }
            try {
                // Rethrows what the other thread met. When the entry about the closing arrives,
                // the camera may no longer be open and the width query fails; that is expected,
                // since only being blocked counts here.
                other.get();
            } catch (const CameraException&) {
                // closed meanwhile
            }
            ++probed;
        }
    } probe;
    probe.camera = &camera;
    quorva::logging::Logging::singleton().addListener(&probe);
    const AtScopeExit removeProbe([&] {
        camera.close();
        quorva::logging::Logging::singleton().removeListener(&probe);
    });

    camera.open();
    const Image white = greyImage(255);
    const std::uint8_t counter = camera.overrideImageSource(&white);
    ASSERT_TRUE(recorder.waitForLog("Image source overriden by user-defined image."));
    ASSERT_TRUE(recorder.waitForFrameWithCounter(counter));
    CameraConfig config;
    config.Invert = true;
    camera.setConfig(config);
    ASSERT_TRUE(recorder.waitForLog("Config changed."));
    // Closing and removing the probe before its counters are read makes sure that the entry about
    // the closing is included and that none is added during the checks.
    camera.close();
    quorva::logging::Logging::singleton().removeListener(&probe);

    EXPECT_GE(probe.probed, 4); // opened, overridden, config changed, closed
    EXPECT_EQ(probe.blocked, 0);
}

} // namespace
