#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "server/ClientChannel.h"
#include "server/OriginalImageDemand.h"
#include "server/StreamingSelection.h"
#include "vision/breakup/FrameProcessedEvent.h"
#include "vision/camera/PendingStreamingApplier.h"
#include "vision/com/ConnectionTester.h"
#include "vision/concurrent/Thread.h"
#include "vision/logging/LogEvent.h"
#include "vision/logging/Logger.h"
#include "vision/util/Listener.h"

namespace quorva::camera {
class Camera;
}
namespace quorva::breakup {
class PolygonDivider;
}

namespace quorva::com::server {

// Serves the test tool on its own message channel: the tool replaces the camera's image with
// its test images and receives, for each image it sends, exactly one Stream of a frame processed
// from that image. Also streams the server's log on request and sends TestConnection every tick.
//
// Locks: the override mutex guards the awaited override counter and is a leaf; the streaming
// selection has its own leaf mutex. Handlers call the camera without holding either, and the
// capture thread (applyPendingStreaming, onEvent) takes them one after the other, never nested
// with the camera mutex in the opposite order.
class TirselServer : public quorva::util::Listener<quorva::logging::LogEvent>,
                     public quorva::concurrent::Thread,
                     public quorva::util::Listener<quorva::com::ConnectionTester::TickEvent>,
                     public quorva::util::Listener<quorva::breakup::FrameProcessedEvent>,
                     public quorva::camera::PendingStreamingApplier {
public:
    static constexpr std::uint8_t NoneAwaited = 255;

    // port is the test-tool channel's; serverRunning tells whether the camera server runs. The
    // test tool's selection holds its own share of the camera's original-image demand.
    TirselServer(quorva::camera::Camera& camera, quorva::breakup::PolygonDivider& divider,
                 OriginalImageDemand& originalDemand, std::uint16_t port,
                 std::function<bool()> serverRunning);
    ~TirselServer() override;

    void start() override;
    void stop();

    // Stores the selection; applied at once without a test tool, otherwise by the capture thread
    // right before it switches to the next override image.
    void setStreaming(std::int32_t flags);
    void applyPendingStreaming() override;

    void onEvent(const quorva::logging::LogEvent& event) override;
    void onEvent(const quorva::com::ConnectionTester::TickEvent& event) override;
    void onEvent(const quorva::breakup::FrameProcessedEvent& event) override;

    bool isConnected() const { return m_channel.isConnected(); }
    std::uint16_t listeningPort() const { return m_channel.listeningPort(); }

protected:
    void run() override;

private:
    void registerMessages();
    void acceptClient();
    void disconnect();
    void push(std::unique_ptr<quorva::io::com::Message> message);
    void setCameraSource(const quorva::image::Image& image);
    bool keepRunning() const { return m_running.load(); }
    void pause(std::int32_t millis);

    quorva::camera::Camera& m_camera;
    quorva::breakup::PolygonDivider& m_divider;
    const std::uint16_t m_port;
    std::function<bool()> m_serverRunning;
    quorva::logging::Logger& m_logger;

    ClientChannel m_channel;
    StreamingSelection m_selection;
    std::atomic<bool> m_logStreaming{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_registeredWithTester{false};
    bool m_messagesRegistered = false;
    std::mutex m_lifecycleMutex;

    std::mutex m_overrideMutex;
    std::uint8_t m_awaited = NoneAwaited;

    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

} // namespace quorva::com::server
