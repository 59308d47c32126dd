/*
 * Serves one test tool client at a time: run() waits for a client in acceptClient() or receives
 * its messages, which the handlers set up in registerMessages() deal with. The client can put an
 * image in place of the camera's; m_awaited keeps that image's counter until onEvent() sees a
 * frame with the same counter and sends it back as a Stream. Log entries and connection test ticks
 * also arrive as events and go out through the same channel. When receiving fails, disconnect()
 * puts the state belonging to the client back for the next one.
 */
#include "server/TirselServer.h"

#include <exception>

#include "server/messages/HandlerMessage.h"
#include "server/messages/LogUpdate.h"
#include "server/messages/Stream.h"
#include "vision/breakup/PolygonDivider.h"
#include "vision/camera/Camera.h"
#include "vision/image/Image.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/io/serialization/StreamingFlagsBody.h"
#include "vision/logging/Logging.h"

namespace quorva::com::server {

using messages::HandlerMessage;
using quorva::io::com::Message;
using quorva::io::serialization::BinaryReader;
using quorva::io::serialization::BinaryWriter;

TirselServer::TirselServer(quorva::camera::Camera& camera, quorva::breakup::PolygonDivider& divider,
                           OriginalImageDemand& originalDemand, std::uint16_t port,
                           std::function<bool()> serverRunning)
    : m_camera(camera), m_divider(divider), m_port(port), m_serverRunning(std::move(serverRunning)),
      m_logger(quorva::logging::Logging::singleton().getLogger("Tirsel Server")),
      m_selection([&originalDemand](bool on) {
          // originalDemand is captured by reference and must outlive this server.
          originalDemand.set(OriginalImageDemand::Channel::TestTool, on);
      })
{
}

TirselServer::~TirselServer()
{
    // Nothing may be thrown out of a destructor.
    try {
        stop();
    } catch (...) {
    }
}

void TirselServer::registerMessages()
{
    // start() can be called again after stop(); the handlers are still registered then.
    if (m_messagesRegistered) {
        return;
    }
    m_messagesRegistered = true;
    auto& com = m_channel.com();
    com.registerMessage(std::make_unique<HandlerMessage>("TestConnection", Message::Request,
                                                         HandlerMessage::Reader()));
    com.registerMessage(std::make_unique<HandlerMessage>(
        "ConfigStreaming", Message::Request, [this](BinaryReader& r) {
            setStreaming(quorva::io::serialization::readStreamingFlags(r));
        }));
    // Carries the value from the reading handler to the writing one. It is shared because both
    // handlers outlive this function.
    auto requested = std::make_shared<bool>(false);
    com.registerMessage(std::make_unique<HandlerMessage>(
        "ConfigLogging", Message::RequestWithResponse,
        [requested](BinaryReader& r) { *requested = r.readBool(); },
        [this, requested](BinaryWriter& w) {
            const auto state = quorva::logging::Logging::singleton().snapshot();
            quorva::io::serialization::writeLoggingState(w, state);
            // Switched on after the state was written, so that a client just starting log
            // streaming gets no LogUpdate before the snapshot was taken.
            m_logStreaming.store(*requested);
        }));
    com.registerMessage(std::make_unique<HandlerMessage>(
        "SetCameraSource", Message::Request, [this](BinaryReader& r) {
            quorva::image::Image image;
            quorva::io::serialization::readImage(r, image);
            setCameraSource(image);
        }));
    com.registerMessage(std::make_unique<HandlerMessage>(
        "UnsetCameraSource", Message::Request, [this](BinaryReader&) {
            // A null image ends the override. The awaited counter is then dropped, so that no
            // later frame passes for the answer.
            m_camera.overrideImageSource(nullptr);
            std::lock_guard<std::mutex> guard(m_overrideMutex);
            m_awaited = NoneAwaited;
        }));
    auto overridden = std::make_shared<bool>(false);
    com.registerMessage(std::make_unique<HandlerMessage>(
        "GetCamImgOverridden", Message::RequestWithResponse,
        [this, overridden](BinaryReader&) { *overridden = m_camera.isImageSourceOverridden(); },
        [overridden](BinaryWriter& w) { w.writeBool(*overridden); }));
}

void TirselServer::setCameraSource(const quorva::image::Image& image)
{
    std::uint8_t counter = NoneAwaited;
    try {
        counter = m_camera.overrideImageSource(&image);
    } catch (const std::exception& e) {
        // No Stream for an image the camera cannot use, and none of an earlier image either: the
        // test tool would take it for this image's result.
        {
            std::lock_guard<std::mutex> guard(m_overrideMutex);
            m_awaited = NoneAwaited;
        }
        m_logger.fatal(std::string("Could not override image source: ") + e.what());
        return;
    }
    std::lock_guard<std::mutex> guard(m_overrideMutex);
    // The counter identifies this image. If 7 is returned, frames with another counter are passed
    // over in onEvent() and the one with 7 is sent.
    m_awaited = counter;
}

void TirselServer::start()
{
    std::lock_guard<std::mutex> guard(m_lifecycleMutex);
    registerMessages();
    if (m_running.load()) {
        return;
    }
    // Set before the thread starts; pause() would not wait at all while the flag is false.
    m_running.store(true);
    quorva::logging::Logging::singleton().addListener(this);
    // The qualified name says which base class's addListener() is meant, here the one for
    // processed frames.
    m_divider.util::Observable<quorva::breakup::FrameProcessedEvent>::addListener(this);
    m_logger.fine("Tirsel server started.");
    Thread::start();
}

void TirselServer::stop()
{
    std::lock_guard<std::mutex> guard(m_lifecycleMutex);
    // Makes a second stop() do nothing, such as the one from the destructor after an explicit
    // call.
    if (!m_running.exchange(false)) {
        return;
    }
    m_logger.info("Stopping Tirsel server...");
    {
        // m_running is changed without this mutex, but pause() tests it while holding the mutex.
        // Taking it once makes sure that a pausing thread is already asleep, or will see the flag,
        // before the notification goes out.
        std::lock_guard<std::mutex> pauseGuard(m_pauseMutex);
    }
    m_pauseWake.notify_all();
    m_channel.wake();
    quorva::logging::Logging::singleton().removeListenerAndWait(this);
    m_divider.util::Observable<quorva::breakup::FrameProcessedEvent>::removeListenerAndWait(this);
    join();
    // Done after the join, because until then acceptClient() could still register this server with
    // the tester.
    if (m_registeredWithTester.exchange(false)) {
        quorva::com::ConnectionTester::singleton().removeListener(this);
    }
    // disconnect() removes the listener without waiting, so a tick may still be inside onEvent().
    // It has to end before this object may be destroyed.
    quorva::com::ConnectionTester::singleton().waitForTickToEnd();
    m_logger.fine("Tirsel server stopped.");
}

void TirselServer::pause(std::int32_t millis)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, std::chrono::milliseconds(millis),
                         [this] { return !m_running.load(); });
}

void TirselServer::setStreaming(std::int32_t flags)
{
    m_selection.select(flags, !m_channel.isConnected());
}

void TirselServer::applyPendingStreaming()
{
    m_selection.applyPending();
}

void TirselServer::push(std::unique_ptr<Message> message)
{
    // A failure ends the connection; this server's thread reports it.
    m_channel.push(std::move(message));
}

void TirselServer::onEvent(const quorva::logging::LogEvent& event)
{
    // Both pointers are dereferenced below, so an event that lacks either is dropped.
    if (!m_channel.isConnected() || !m_logStreaming.load() || event.entry == nullptr ||
        event.loggerName == nullptr) {
        return;
    }
    push(std::make_unique<messages::LogUpdate>(*event.loggerName, event.loggerIndex, *event.entry));
}

void TirselServer::onEvent(const quorva::com::ConnectionTester::TickEvent&)
{
    // Comes before the connection is looked at, so that the test message depends on the state
    // after the stall check.
    m_channel.checkStalled();
    if (m_channel.isConnected()) {
        push(std::make_unique<HandlerMessage>("TestConnection", Message::Request,
                                              HandlerMessage::Reader()));
    }
}

void TirselServer::onEvent(const quorva::breakup::FrameProcessedEvent& event)
{
    bool matched = false;
    {
        std::lock_guard<std::mutex> guard(m_overrideMutex);
        if (!m_channel.isConnected()) {
            // Without a client nobody waits for the image, and the next client must not get its
            // result.
            m_awaited = NoneAwaited;
            return;
        }
        const std::uint8_t counter =
            event.overrideCounter != nullptr ? *event.overrideCounter : NoneAwaited;
        // Clearing the counter on a match makes one image yield at most one Stream, even if
        // further frames carry the same counter.
        if (m_awaited != NoneAwaited && counter != NoneAwaited && counter == m_awaited) {
            m_awaited = NoneAwaited;
            matched = true;
        }
    }
    // Pushed after the lock is released, so that sending does not hold up the message handlers,
    // which take m_overrideMutex too.
    if (matched) {
        m_channel.push(std::make_unique<messages::Stream>(m_selection.current(),
                                                          event.originalImage, event.binarizedImage,
                                                          event.frame, event.matchings),
                       ClientChannel::Kind::Frame);
    }
}

void TirselServer::run()
{
    while (keepRunning()) {
        if (!m_channel.isConnected()) {
            acceptClient();
            continue;
        }
        try {
            m_channel.com().receive();
        } catch (const std::exception& e) {
            // The failure of an earlier push is fetched before disconnect(), which resets the
            // channel.
            const bool wasConnected = m_channel.drop();
            const auto failure = m_channel.takeFailure();
            // A connection that ends because the server is stopping is no reason for a warning.
            if (keepRunning() && wasConnected) {
                m_logger.warning(std::string("Lost connection to Tirsel. ") + e.what());
            }
            disconnect();
            if (failure && m_serverRunning && m_serverRunning()) {
                m_logger.warning("Error sending response. " + *failure);
            }
        }
    }
    // Reached when a stop ends the loop with the client still connected.
    if (m_channel.isConnected()) {
        m_channel.drop();
    }
    disconnect();
}

void TirselServer::acceptClient()
{
    try {
        // The image size is passed as functions, so it is read when the channel asks for it and
        // not at the time of this call.
        m_channel.acceptPeer(
            m_port, [this] { return keepRunning(); },
            [this] { return static_cast<std::int32_t>(m_camera.imageWidth()); },
            [this] { return static_cast<std::int32_t>(m_camera.imageHeight()); });
        // The channel may return without a client; run() then simply calls again while the server
        // runs.
        if (!m_channel.isConnected()) {
            return;
        }
        m_logger.fine("Connected to Tirsel.");
        // The exchange keeps this server from being added to the tester twice.
        if (!m_registeredWithTester.exchange(true)) {
            quorva::com::ConnectionTester::singleton().addListener(this);
        }
    } catch (const std::exception& e) {
        if (keepRunning()) {
            m_logger.warning(std::string("Error while connecting to Tirsel: ") + e.what());
            // Keeps a repeated error from turning into a tight loop; stop() ends the pause early.
            pause(500);
        }
    }
}

void TirselServer::disconnect()
{
    // run() comes here at its end even when no client was connected, so each step has to bear
    // being repeated.
    m_channel.reset();
    // The test tool's share of the original image goes with it; the configuration client's
    // stays.
    m_selection.select(0, true);
    // The next client gets log entries only after its own ConfigLogging request.
    m_logStreaming.store(false);
    {
        std::lock_guard<std::mutex> guard(m_overrideMutex);
        m_awaited = NoneAwaited;
    }
    if (m_registeredWithTester.exchange(false)) {
        quorva::com::ConnectionTester::singleton().removeListener(this);
    }
    m_logger.fine("Disconnected from Tirsel.");
}

} // namespace quorva::com::server
