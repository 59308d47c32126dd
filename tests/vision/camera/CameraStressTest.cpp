#include "vision/camera/Camera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "vision/camera/CameraException.h"
#include "vision/camera/ImageEvent.h"
#include "vision/camera/PendingStreamingApplier.h"
#include "vision/image/Image.h"
#include "vision/logging/Logging.h"
#include "vision/util/Listener.h"

namespace {

using quorva::camera::Camera;
using quorva::camera::CameraConfig;
using quorva::camera::CameraException;
using quorva::image::Image;

// Runs body on its own thread and aborts the whole test program when it has not finished in
// time: a deadlock must fail the run, not hang it.
void runWithWatchdog(std::chrono::seconds limit, const std::function<void()>& body)
{
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread worker([&] {
        body();
        done.set_value();
    });
    if (finished.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "Watchdog: no progress after %lld s, probably a deadlock.\n",
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
    }
    worker.join();
}

// An image whose first four bytes carry a request number (0 is the camera's own black image).
Image numberedImage(std::uint32_t number)
{
    Image image(640, 480);
    image.fill(200);
    std::memcpy(image.data(), &number, sizeof number);
    return image;
}

std::uint32_t numberOf(const Image& image)
{
    std::uint32_t number = 0;
    std::memcpy(&number, image.data(), sizeof number);
    return number;
}

// Stands in for the test-tool server: its handlers call the camera while they hold the server
// lock, and the capture thread asks it, through the applier, to switch its streaming selection,
// which takes the same lock and calls the camera back.
class ToolServer : public quorva::camera::PendingStreamingApplier {
public:
    explicit ToolServer(Camera& camera) : m_camera(camera) {}

    void applyPendingStreaming() override
    {
        std::lock_guard<std::mutex> lock(m_serverLock);
        if (m_pendingSet) {
            m_pendingSet = false;
            m_camera.setOriginalImageEnabled(m_pendingOriginal);
        }
    }

    void configStreaming(bool original)
    {
        std::lock_guard<std::mutex> lock(m_serverLock);
        m_pendingSet = true;
        m_pendingOriginal = original;
    }

    // Returns the counter given to the request.
    std::uint8_t setCameraSource(const Image* image)
    {
        std::lock_guard<std::mutex> lock(m_serverLock);
        return m_camera.overrideImageSource(image);
    }

    bool getCamImgOverridden()
    {
        std::lock_guard<std::mutex> lock(m_serverLock);
        return m_camera.isImageSourceOverridden() && m_camera.imageWidth() == 640;
    }

private:
    Camera& m_camera;
    std::mutex m_serverLock;
    bool m_pendingSet = false;
    bool m_pendingOriginal = true;
};

// Keeps, per frame, the counter and the request number found in the original image.
class FrameLog : public quorva::util::Listener<quorva::camera::ImageEvent> {
public:
    struct Frame {
        std::uint8_t counter;
        bool hasOriginal;
        std::uint32_t number;
    };

    void onEvent(const quorva::camera::ImageEvent& event) override
    {
        Frame frame{*event.overrideCounter, event.originalImage->hasData(), 0};
        if (frame.hasOriginal) {
            frame.number = numberOf(*event.originalImage);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
    }

    std::vector<Frame> frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Frame> m_frames;
};

class CameraStressTest : public ::testing::Test {
protected:
    void SetUp() override { quorva::logging::Logging::singleton().setLogToConsole(false); }
};

// Rapid overrides, resets, refused images and streaming switches from the tool's thread, image
// size and state queries from another, configuration changes from a third, while the capture
// thread applies them: nothing hangs, and every frame carries the counter of the request whose
// image it shows.
TEST_F(CameraStressTest, RapidOverridesNeverDeadlockAndKeepCountersWithTheirImages)
{
    Camera camera;
    ToolServer server(camera);
    camera.setPendingStreamingApplier(&server);
    FrameLog log;
    camera.addListener(&log);
    camera.open();

    std::map<std::uint32_t, std::uint8_t> counterOfRequest;
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};

    runWithWatchdog(std::chrono::seconds(240), [&] {
        std::thread queries([&] {
            while (!stop) {
                EXPECT_TRUE(server.getCamImgOverridden());
                std::this_thread::yield();
            }
        });
        std::thread configs([&] {
            CameraConfig config;
            for (int i = 0; !stop; ++i) {
                config.ThresholdLow = static_cast<std::uint8_t>(i % 2 == 0 ? 100 : 128);
                camera.setConfig(config);
                std::this_thread::sleep_for(std::chrono::milliseconds(7));
            }
        });

        const Image small(320, 240);
        std::uint32_t number = 0;
        for (int i = 0; i < 400 || log.count() < 40; ++i) {
            server.configStreaming(i % 7 != 0);
            if (i % 11 == 5) {
                server.setCameraSource(nullptr);
            } else if (i % 13 == 6) {
                try {
                    server.setCameraSource(&small);
                } catch (const CameraException&) {
                    ++refused;
                }
            } else {
                ++number;
                const Image image = numberedImage(number);
                counterOfRequest[number] = server.setCameraSource(&image);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(i % 3 == 0 ? 3000 : 200));
        }
        stop = true;
        queries.join();
        configs.join();
        camera.close();
    });
    camera.removeListener(&log);
    camera.setPendingStreamingApplier(nullptr);

    EXPECT_GT(refused.load(), 0);
    std::size_t checked = 0;
    for (const FrameLog::Frame& frame : log.frames()) {
        if (!frame.hasOriginal) {
            continue;
        }
        if (frame.counter == Camera::NoOverride) {
            EXPECT_EQ(frame.number, 0u);
            continue;
        }
        ASSERT_NE(frame.number, 0u) << "the black image under counter " << int(frame.counter);
        const auto request = counterOfRequest.find(frame.number);
        ASSERT_NE(request, counterOfRequest.end());
        EXPECT_EQ(request->second, frame.counter) << "image of request " << frame.number;
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

// Opening and closing from one thread while another overrides and a listener closes now and
// then: no hang, no crash, and the camera ends closed or reopenable.
TEST_F(CameraStressTest, OpenAndCloseRaceWithOverridesAndListenerCloses)
{
    Camera camera;
    ToolServer server(camera);
    camera.setPendingStreamingApplier(&server);

    struct Closer : quorva::util::Listener<quorva::camera::ImageEvent> {
        Camera* camera = nullptr;
        std::atomic<int> frames{0};
        void onEvent(const quorva::camera::ImageEvent&) override
        {
            if (++frames % 3 == 0) {
                camera->close();
            }
        }
    } closer;
    closer.camera = &camera;
    camera.addListener(&closer);

    runWithWatchdog(std::chrono::seconds(240), [&] {
        std::atomic<bool> stop{false};
        std::thread overrides([&] {
            const Image white = numberedImage(1);
            for (int i = 0; !stop; ++i) {
                server.setCameraSource(i % 4 == 0 ? nullptr : &white);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        for (int i = 0; i < 30; ++i) {
            try {
                camera.open();
            } catch (const CameraException&) {
                // still open: only every second round closes it
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(i % 5 == 0 ? 250 : 20));
            if (i % 2 == 0) {
                camera.close();
            }
        }
        stop = true;
        overrides.join();
        camera.close();
    });
    camera.removeListener(&closer);

    EXPECT_FALSE(camera.isOpen());
    camera.open();
    EXPECT_TRUE(camera.isOpen());
    camera.close();
    camera.setPendingStreamingApplier(nullptr);
}

} // namespace
