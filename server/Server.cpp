/*
 * Ties camera, analyzer, database and divider into a pipeline and delivers its results to a
 * configuration client, the telnet server and a UDP receiver. The constructor connects the parts
 * and registers the message handlers; start claims the ports, loads the settings, hooks the
 * listeners and only then launches the saver and server threads. The server thread accepts a
 * client and receives its messages, while frames, log entries and ticks come in through the
 * onEvent overloads. Handlers change the components under m_lock, and the saver thread writes
 * config.xml from copies taken under it. stop undoes all this in a fixed order and may run on the
 * server thread itself.
 */
#include "server/Server.h"

#include <cerrno>
#include <exception>
#include <set>
#include <string>
#include <typeinfo>

#include "server/ComponentSections.h"
#include "server/ResultCollector.h"
#include "server/messages/HandlerMessage.h"
#include "server/messages/LogUpdate.h"
#include "server/messages/Stream.h"
#include "vision/Version.h"
#include "vision/concurrent/Lock.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/io/net/SocketException.h"
#include "vision/io/serialization/ConfigurationBody.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/io/serialization/StreamingFlagsBody.h"
#include "vision/io/serialization/TemplateBody.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"
#include "vision/io/serialization/TimeStampBody.h"
#include "vision/logging/Logging.h"

namespace quorva::com::server {

using messages::HandlerMessage;
using quorva::concurrent::Lock;
using quorva::io::com::Message;
using quorva::io::serialization::BinaryReader;
using quorva::io::serialization::BinaryWriter;
namespace body = quorva::io::serialization;

// Built at the first call, with default options; the language makes concurrent first calls wait
// for that one construction.
Server& Server::singleton()
{
    static Server instance;
    return instance;
}

Server::Server(ServerOptions options)
    : m_options(std::move(options)),
      m_logger(quorva::logging::Logging::singleton().getLogger("Server")),
      m_udpSender(m_options.udpLocalPort), m_analyzer(&m_camera),
      m_configFile(std::filesystem::path(m_options.workingDirectory) / "config.xml", m_logger),
      m_originalDemand([this](bool on) { m_camera.setOriginalImageEnabled(on); }),
      m_selection([this](bool on) {
          // Goes through the demand and not straight to the camera, so a client that turns its
          // stream off cannot take the original image from the test tool.
          m_originalDemand.set(OriginalImageDemand::Channel::Configuration, on);
      })
{
    UDPSenderConfig udp;
    udp.DestinationPort = m_options.udpDestinationPort;
    m_udpSender.setConfig(udp);
    m_telnetServer = std::make_unique<TelnetServer>(m_database, [this] { return isServing(); });
    TelnetConfig telnet;
    telnet.Port = m_options.telnetPort;
    m_telnetServer->setConfig(telnet);
    m_tirselServer =
        std::make_unique<TirselServer>(m_camera, m_divider, m_originalDemand, m_options.tirselPort,
                                       [this] { return isServing(); });
    // The camera gets a plain pointer to an object this server owns, which is why the destructor
    // closes the camera before it resets m_tirselServer.
    m_camera.setPendingStreamingApplier(m_tirselServer.get());
    registerMessages();
}

// Each step has its own try block: no exception may leave a destructor, and a stop that fails must
// not keep the camera from being closed. The close also covers a server that was never started,
// for which stop returns early.
Server::~Server()
{
    try {
        stop();
    } catch (...) {
    }
    // Closed before the test-tool server, which the capture thread calls back.
    try {
        m_camera.close();
    } catch (...) {
    }
    m_tirselServer.reset();
    m_telnetServer.reset();
}

ServerConfig Server::getServerConfig() const
{
    Lock guard(m_lock);
    return m_config;
}

UDPSenderConfig Server::getUDPSenderConfig() const
{
    Lock guard(m_lock);
    return m_udpSender.getConfig();
}

// Registers each message with a reader for the request body and, where there is an answer, a
// writer for it. The readers that set a configuration decode the body before they take m_lock, so
// a body that fails to decode changes nothing and no other thread waits for the decoding.
void Server::registerMessages()
{
    auto& com = m_channel.com();
    // Only these change what config.xml holds: a keep-alive, a query or a streaming switch must
    // not make the next auto-save rewrite an unchanged file.
    static const std::set<std::string> changesConfig{"SetAnalyzerConfig",     "SetCameraConfig",
                                                     "SetBreakupConfig",      "SetDatabase",
                                                     "SetDatabaseComparator", "SetDatabaseConfig"};
    auto add = [this, &com](const char* name, std::int32_t type, HandlerMessage::Reader reader,
                            HandlerMessage::Writer writer = {}) {
        if (changesConfig.count(name) != 0) {
            // The old reader is moved into the lambda before the assignment, so the wrapper calls
            // the original and not itself. The flag is set after apply returns; a reader that
            // throws leaves it as it was.
            reader = [this, apply = std::move(reader)](BinaryReader& r) {
                apply(r);
                m_configDirty.store(true);
            };
        }
        com.registerMessage(
            std::make_unique<HandlerMessage>(name, type, std::move(reader), std::move(writer)));
    };
    const std::int32_t Request = Message::Request;
    const std::int32_t Answered = Message::RequestWithResponse;

    add("GetAnalyzerConfig", Answered, {},
        [this](BinaryWriter& w) { body::writeAnalyzerConfig(w, m_analyzer.getConfig()); });
    add("SetAnalyzerConfig", Request, [this](BinaryReader& r) {
        const auto config = body::readAnalyzerConfig(r);
        Lock guard(m_lock);
        m_analyzer.setConfig(config);
    });
    add("GetCameraConfig", Answered, {}, [this](BinaryWriter& w) {
        quorva::camera::CameraConfig config;
        try {
            config = m_camera.getConfig();
        } catch (const std::exception&) {
            // Not open: the defaults it would be opened with.
        }
        body::writeCameraConfig(w, config);
    });
    add("SetCameraConfig", Request, [this](BinaryReader& r) {
        const auto config = body::readCameraConfig(r);
        Lock guard(m_lock);
        m_camera.setConfig(config);
    });
    add("GetBreakupConfig", Answered, {},
        [this](BinaryWriter& w) { body::writeBreakupConfig(w, m_divider.getConfig()); });
    add("SetBreakupConfig", Request, [this](BinaryReader& r) {
        const auto config = body::readBreakupConfig(r);
        Lock guard(m_lock);
        m_divider.setConfig(config);
    });
    add("GetDatabase", Answered, {}, [this](BinaryWriter& w) {
        body::writeTemplateDatabase(w, body::DatabaseContents::capture(m_database));
    });
    add("SetDatabase", Request, [this](BinaryReader& r) {
        const body::DatabaseContents contents = body::readTemplateDatabase(r);
        Lock guard(m_lock);
        contents.applyTo(m_database);
    });
    add("SetDatabaseConfig", Request, [this](BinaryReader& r) {
        const auto config = body::readDatabaseConfig(r);
        Lock guard(m_lock);
        m_database.setConfig(config);
    });
    add("SetDatabaseComparator", Request, [this](BinaryReader& r) {
        // The body is the parameter record of the comparator selected now.
        const std::unique_ptr<quorva::database::Comparator> current = m_database.comparatorCopy();
        using quorva::database::comparators::AdvancedComparator;
        using quorva::database::comparators::StereoComparator;
        // The type of the comparator in use decides which record is read from the body. With a
        // comparator of neither type, nothing is read and the database stays as it is.
        if (dynamic_cast<const AdvancedComparator*>(current.get()) != nullptr) {
            const AdvancedComparator parameters = body::readAdvancedComparator(r);
            Lock guard(m_lock);
            m_database.setComparatorConfig(parameters);
        } else if (dynamic_cast<const StereoComparator*>(current.get()) != nullptr) {
            const StereoComparator parameters = body::readStereoComparator(r);
            Lock guard(m_lock);
            m_database.setComparatorConfig(parameters);
        }
    });
    add("TestConnection", Request, {});
    add("ConfigStreaming", Request,
        [this](BinaryReader& r) { setStreaming(body::readStreamingFlags(r)); });
    // Carries the switch from the reader to the writer of the same message. It is shared because
    // both lambdas outlive this method and need the same value.
    auto logStreaming = std::make_shared<bool>(false);
    add(
        "ConfigLogging", Answered,
        [logStreaming](BinaryReader& r) { *logStreaming = r.readBool(); },
        [this, logStreaming](BinaryWriter& w) {
            // The rings first, then the entries that follow them.
            body::writeLoggingState(w, quorva::logging::Logging::singleton().snapshot());
            m_logStreaming.store(*logStreaming);
        });
    add("SetSystemTime", Request, [this](BinaryReader& r) {
        body::readTimeStamp(r);
        m_logger.fine("Received system time from Dolvane.");
        m_logger.fine("Ignoring system time from Dolvane on non-embedded platforms.");
    });
    // Only asks for the stop: the server thread stops once the handler has returned, outside
    // every lock.
    add("ServerShutdown", Request, [this](BinaryReader&) { m_shutdownRequested.store(true); });
    add("SyncConfig", Request, [this](BinaryReader&) { requestSave(); });
}

// Gathers the settings from the objects that hold them. It reads m_config without locking, so the
// caller must hold m_lock, as loadConfig and saveConfig do.
ConfigFile::Settings Server::currentSettings() const
{
    ConfigFile::Settings settings;
    settings.server = m_config;
    settings.udp = m_udpSender.getConfig();
    settings.telnet = m_telnetServer->getConfig();
    settings.logToConsole = quorva::logging::Logging::singleton().logToConsole();
    return settings;
}

// Gives sections made from the live components, for loading. Saving takes
// ComponentSections::snapshot instead, because it goes on after m_lock is released.
ConfigFile::Components Server::componentSections()
{
    ConfigFile::Components components;
    components.camera = ComponentSections::camera(m_camera);
    components.analyzer = ComponentSections::analyzer(m_analyzer);
    components.database = ComponentSections::database(m_database);
    components.divider = ComponentSections::divider(m_divider);
    return components;
}

void Server::loadConfig()
{
    // start already holds m_lock when it calls this, so the lock has to allow a second entry by
    // the same thread.
    Lock guard(m_lock);
    // The load begins with the values in force, so a setting it does not touch keeps its present
    // value when everything is handed back below.
    ConfigFile::Settings settings = currentSettings();
    m_configFile.load(settings, componentSections());
    m_config = settings.server;
    m_udpSender.setConfig(settings.udp);
    m_telnetServer->setConfig(settings.telnet);
    quorva::logging::Logging::singleton().setLogToConsole(settings.logToConsole);
    // Comes after the load, so the camera section has been handled before the camera is opened
    // here.
    if (!m_camera.isOpen()) {
        m_camera.open();
    }
}

bool Server::saveConfig()
{
    ConfigFile::Settings settings;
    ConfigFile::Components components;
    {
        // Only the copies are taken under the lock; the file is written outside it, so a large
        // database delays neither handlers, robots nor the capture thread.
        Lock guard(m_lock);
        settings = currentSettings();
        components = ComponentSections::snapshot(m_camera, m_analyzer, m_database, m_divider);
    }
    return m_configFile.save(settings, components);
}

// Only leaves a request for the saver thread and returns without waiting for the file. Several
// requests made before that thread wakes end in one save. A request is dropped when the thread
// does not exist or has been told to quit.
void Server::requestSave()
{
    {
        std::lock_guard<std::mutex> guard(m_saverMutex);
        if (m_saverQuit || !m_saver.joinable()) {
            return;
        }
        m_saveAsked = true;
    }
    m_saverWake.notify_all();
}

void Server::saveLoop()
{
    std::unique_lock<std::mutex> lock(m_saverMutex);
    for (;;) {
        m_saverWake.wait(lock, [this] { return m_saveAsked || m_saverQuit; });
        // A request outranks the wish to quit: with both flags set the loop saves once, finds
        // m_saverQuit still set at the next wait and returns then. finishSaves relies on this to
        // get a last save written.
        if (!m_saveAsked) {
            return;
        }
        // Requests that come during a save are served by one more save, with fresher copies.
        m_saveAsked = false;
        // Released during the save, so that requestSave never waits for the file to be written.
        lock.unlock();
        saveConfig();
        lock.lock();
    }
}

// Ends the saver thread without another save by clearing the request along with setting the quit
// flag. A save already in progress still completes; the thread is joined later, in finishSaves.
void Server::dropSaves()
{
    {
        std::lock_guard<std::mutex> guard(m_saverMutex);
        m_saverQuit = true;
        m_saveAsked = false;
    }
    m_saverWake.notify_all();
}

// Unlike dropSaves, leaves a waiting request in place, so the saver serves it before it ends. The
// thread is joinable only if start got far enough to create it.
void Server::finishSaves()
{
    {
        std::lock_guard<std::mutex> guard(m_saverMutex);
        m_saverQuit = true;
    }
    m_saverWake.notify_all();
    if (m_saver.joinable()) {
        m_saver.join();
    }
}

// A frame goes from the camera to the analyzer, on to the database, then to the divider, and from
// there to this server and the telnet server. Two paths lead back to the analyzer: the divider's
// ReAnalyzeEvent and the database's ComparatorNotificationEvent. Divider and database are
// observable for two event types each, so the calls must name the base class to be unambiguous.
void Server::hookListeners()
{
    quorva::logging::Logging::singleton().addListener(this);
    m_camera.addListener(&m_analyzer);
    m_divider.util::Observable<quorva::breakup::ReAnalyzeEvent>::addListener(&m_analyzer);
    m_database.util::Observable<quorva::database::ComparatorNotificationEvent>::addListener(
        &m_analyzer);
    m_analyzer.addListener(&m_database);
    m_database.util::Observable<quorva::database::BreakupEvent>::addListener(&m_divider);
    m_divider.util::Observable<quorva::breakup::FrameProcessedEvent>::addListener(this);
    m_divider.util::Observable<quorva::breakup::FrameProcessedEvent>::addListener(
        m_telnetServer.get());
}

// Takes the pipeline apart from its end back to the camera. It also runs after a start that failed
// before hookListeners, so removing a listener that was never added has to be harmless. The tick
// listener is removed without waiting; stop waits for a running tick later.
void Server::unhookListeners()
{
    using quorva::breakup::FrameProcessedEvent;
    using quorva::breakup::ReAnalyzeEvent;
    using quorva::database::BreakupEvent;
    using quorva::database::ComparatorNotificationEvent;
    m_divider.util::Observable<FrameProcessedEvent>::removeListenerAndWait(this);
    m_divider.util::Observable<FrameProcessedEvent>::removeListenerAndWait(m_telnetServer.get());
    m_database.util::Observable<BreakupEvent>::removeListener(&m_divider);
    m_analyzer.removeListener(&m_database);
    m_database.util::Observable<ComparatorNotificationEvent>::removeListener(&m_analyzer);
    m_divider.util::Observable<ReAnalyzeEvent>::removeListener(&m_analyzer);
    m_camera.removeListener(&m_analyzer);
    quorva::logging::Logging::singleton().removeListenerAndWait(this);
    quorva::com::ConnectionTester::singleton().removeListener(this);
}

void Server::start()
{
    // Nothing here clears m_started again, so a later call does nothing, even after a stop.
    if (m_started.exchange(true)) {
        return;
    }
    try {
        {
            Lock guard(m_lock);
            // Set before anything can fail: stop returns early while m_running is false, and the
            // catch block below needs it to do its full work.
            m_running.store(true);
            m_logger.info("Starting Quorva Server...");
            // The ports come first: a second server on this computer must leave the folder of the
            // one that runs alone, its config.xml and the temporary file of a save in progress.
            claimPorts();
            m_autoSaveTimer.start();
            quorva::com::ConnectionTester::singleton().addListener(this);
            loadConfig();
            hookListeners();
        }
        const UDPSenderConfig udp = m_udpSender.getConfig();
        m_udpSender.aimAtReceiver();
        // The capture thread already runs the pipeline; it sends from here on.
        m_udpOpen.store(true);
        m_logger.fine("Created UDP Socket (target host " + udp.DestinationAddress + ", port " +
                      std::to_string(udp.DestinationPort) + ").");
        m_logger.info(std::string("Auto delivering results via UDP is ") +
                      (udp.AutoDistribute ? "active" : "disabled") + ".");
        // Started before the server thread, whose disconnect asks for a save; without a saver
        // thread that request would be dropped.
        m_saver = std::thread([this] { saveLoop(); });
        Thread::start();
        m_logger.fine("Quorva Server " + quorva::Version::singleton().text() + " started.");
        m_telnetServer->start();
        m_tirselServer->start();
        // Set last, so that a failure in any step above leads to a stop that does not save.
        m_served.store(true);
    } catch (...) {
        // Undone without a save: the configuration this server read (or its defaults) must not
        // replace what the server that may own the folder has saved since.
        stop();
        throw;
    }
}

void Server::claimPorts()
{
    using quorva::io::net::SocketException;
    // A port in use almost always means another camera server; the text says so and which port,
    // for a user and for a parent program that shows it.
    const auto claimed = [](const std::string& port, const auto& claim) {
        // The exception is replaced by one of the same type whose text begins with the port. For
        // errors other than EADDRINUSE, only a colon stands between the port and the original
        // text.
        try {
            claim();
        } catch (const SocketException& e) {
            const std::string reason = e.code() == SocketException::codeFromErrno(EADDRINUSE)
                                           ? " is in use: another server is running on this "
                                             "computer. "
                                           : ": ";
            throw SocketException(port + reason + e.what());
        }
    };
    claimed("Port " + std::to_string(m_options.configPort),
            [this] { m_channel.listen(m_options.configPort); });
    claimed("UDP port " + std::to_string(m_options.udpLocalPort),
            [this] { m_udpSender.claimLocalPort(); });
}

// May be called repeatedly and from any thread, including the server thread after a
// ServerShutdown. The exchange on m_running lets one call do the work. The server thread ends
// before the last save, and the sockets and the camera are closed after it.
void Server::stop()
{
    std::unique_lock<std::mutex> stopping(m_stopMutex, std::defer_lock);
    // The server thread must not block on m_stopMutex: whoever holds it may be waiting in join for
    // this very thread.
    if (isCurrentThread()) {
        // Another thread is stopping and will join this one: just let the thread end.
        if (!stopping.try_lock()) {
            return;
        }
    } else {
        // A second caller from outside waits here until the first stop is through, so the server
        // is no longer being taken down when its own call returns.
        stopping.lock();
    }
    if (!m_running.exchange(false)) {
        // Stopped already, possibly by ServerShutdown on the server thread, which may still be
        // on its way out of run(): the caller may destroy the server next.
        if (!isCurrentThread()) {
            join();
        }
        return;
    }
    // Only a server that has served saves; a start that failed leaves config.xml as it was.
    const bool served = m_served.load();
    if (!served) {
        dropSaves();
    }
    m_logger.info("Stopping Quorva Server...");
    {
        // Looks empty but prevents a lost wake-up. m_running changes without this mutex, so pause
        // may have just found it true and not be waiting yet. Taking the mutex once lets it reach
        // its wait, and the notification then finds it there.
        std::lock_guard<std::mutex> guard(m_pauseMutex);
    }
    m_pauseWake.notify_all();
    // Read before the channel is woken, because the connection may be gone afterwards. It decides
    // below who asks for the last save: disconnect if there was a client, otherwise this method.
    const bool hadClient = m_channel.isConnected();
    m_channel.wake();
    unhookListeners();
    // A thread cannot join itself, so on the server thread the client is disconnected here and run
    // ends after this call returns. From any other thread, join waits for run, which disconnects a
    // client that is still there.
    if (isCurrentThread()) {
        if (hadClient) {
            disconnect();
        }
    } else {
        join();
        m_channel.stopListening();
    }
    // Waits for a save that runs or was asked for (as by the disconnect above).
    finishSaves();
    // Runs after finishSaves has joined the saver thread, so the two never write config.xml at the
    // same time. With a client, the request from disconnect has already been served.
    if (!hadClient && served) {
        saveConfig();
    }
    m_udpOpen.store(false);
    const bool udpWasOpen = m_udpSender.isOpen(); // not after a start that failed early
    m_udpSender.close();
    if (udpWasOpen) {
        m_logger.fine("UDP Socket closed.");
    }
    m_tirselServer->stop();
    m_telnetServer->stop();
    // A tick that began before its listener was removed may still be using the channel and m_lock,
    // so it has to end before the caller can destroy the server.
    quorva::com::ConnectionTester::singleton().waitForTickToEnd();
    m_camera.close();
    m_logger.fine("Quorva Server stopped.");
    m_stopped.store(true);
}

// Waits for the given time at most and returns early once m_running is false, so a stop does not
// have to sit out the delay.
void Server::pause(std::int32_t millis)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, std::chrono::milliseconds(millis),
                         [this] { return !m_running.load(); });
}

// Body of the server thread: without a client it tries to accept one, otherwise it receives. A
// failed receive ends the connection but not the loop, so the next client can connect.
void Server::run()
{
    while (isServing()) {
        if (!m_channel.isConnected()) {
            acceptClient();
            continue;
        }
        try {
            m_channel.com().receive();
        } catch (const std::exception& e) {
            const bool wasConnected = m_channel.drop();
            // A push that failed closed the socket under this receive; its reason is logged here,
            // where no logger is held.
            const auto failure = m_channel.takeFailure();
            if (isServing() && wasConnected) {
                m_logger.warning(std::string("Lost connection to Dolvane. ") + e.what());
            }
            disconnect();
            if (failure && isServing()) {
                m_logger.warning("Error sending data. " + *failure);
            }
        }
        // Checked after a failed receive as well, so a shutdown request still counts when the
        // client goes away right after sending it. The stop runs on this thread and makes the loop
        // condition false.
        if (m_shutdownRequested.exchange(false)) {
            stop();
        }
    }
    // Reached with a client when another thread stopped the server. That thread is waiting in join
    // and calls finishSaves afterwards, so the save requested by disconnect is still written.
    if (m_channel.isConnected() || m_channel.com().isOpen()) {
        m_channel.drop();
        disconnect();
    }
}

void Server::acceptClient()
{
    try {
        // The image size is passed as functions, so it is read when the channel asks for it and
        // not when the wait for a client begins.
        m_channel.acceptPeer(
            m_options.configPort, [this] { return isServing(); },
            [this] { return static_cast<std::int32_t>(m_camera.imageWidth()); },
            [this] { return static_cast<std::int32_t>(m_camera.imageHeight()); });
        if (m_channel.isConnected()) {
            m_logger.info("Connected to Dolvane.");
        }
    } catch (const std::exception& e) {
        if (isServing()) {
            m_logger.warning(std::string("Error while connecting to Dolvane: ") + e.what());
            // Keeps an accept that fails at once from filling the log and the processor: run would
            // otherwise call again without a break.
            pause(500);
        }
    }
}

void Server::disconnect()
{
    m_channel.reset();
    {
        Lock guard(m_lock);
        // Clears every streaming flag for the next client. The true applies this now: onEvent
        // calls applyPending only while a client is connected, so a pending change would be left
        // waiting.
        m_selection.select(0, true);
        m_logStreaming.store(false);
    }
    requestSave();
    m_logger.fine("Disconnected from Dolvane.");
}

void Server::setStreaming(std::int32_t flags)
{
    // With a client connected the new flags wait for the next frame event; without one there is
    // nothing to wait for, and they apply at once.
    m_selection.select(flags, !m_channel.isConnected());
}

void Server::push(std::unique_ptr<Message> message)
{
    // Queued for the channel's sender; a failure ends the connection and the server thread
    // reports it.
    m_channel.push(std::move(message));
}

void Server::onEvent(const quorva::breakup::FrameProcessedEvent& event)
{
    if (m_channel.isConnected()) {
        // The message is built with the selection in force so far, and pending flags are applied
        // after it. A frame is therefore sent under one selection, and a change shows from the
        // next frame on.
        m_channel.push(std::make_unique<messages::Stream>(m_selection.current(),
                                                          event.originalImage, event.binarizedImage,
                                                          event.frame, event.matchings),
                       ClientChannel::Kind::Frame);
        m_selection.applyPending();
    }
    // Outside the condition, since UDP results do not depend on a connected client.
    distribute(event);
}

void Server::distribute(const quorva::breakup::FrameProcessedEvent& event)
{
    if (!m_udpOpen.load() || !m_udpSender.getConfig().AutoDistribute ||
        event.matchings == nullptr) {
        return;
    }
    // No exception may leave this block: it would travel back into the pipeline that delivers the
    // frame.
    try {
        m_udpSender.sendResults(ResultCollector::collect(*event.matchings, m_database));
        // If sending fails for frames 5 to 7 and works for frame 8, frame 5 logs the warning and
        // frame 8 this message; the others log nothing.
        if (m_udpFailing.exchange(false)) {
            m_logger.info("Delivering results via UDP works again.");
        }
    } catch (const std::exception& e) {
        // Logged once per run of failures: a receiver that is gone must not flood the log.
        if (isServing() && !m_udpFailing.exchange(true)) {
            m_logger.warning(std::string("Error distributing results via UDP. ") + e.what());
        }
    }
}

// Passes a log entry on to the client once ConfigLogging has switched that on. Nothing in here may
// log, as each entry would come back as another event.
void Server::onEvent(const quorva::logging::LogEvent& event)
{
    if (!m_channel.isConnected() || !m_logStreaming.load() || event.entry == nullptr ||
        event.loggerName == nullptr) {
        return;
    }
    push(std::make_unique<messages::LogUpdate>(*event.loggerName, event.loggerIndex, *event.entry));
}

void Server::onEvent(const quorva::com::ConnectionTester::TickEvent&)
{
    // A client that stopped reading is dropped even when nothing more is pushed to it.
    m_channel.checkStalled();
    if (!isServing() || !m_configDirty.load()) {
        return;
    }
    {
        Lock guard(m_lock);
        const std::uint32_t interval = m_config.AutoSaveInterval;
        // An interval of 0 turns the automatic save off; the check for a stalled client above
        // still runs.
        if (interval == 0) {
            return;
        }
        // Whole minutes, rounded down: with an interval of 5, 299999999 microseconds give 4 and no
        // save, 300000000 give 5 and a save. The time counts from the last automatic save and not
        // from the change, so a change after a long quiet period is saved at the next tick.
        const std::int64_t minutes = m_autoSaveTimer.elapsedMicros() / 60000000;
        if (minutes < static_cast<std::int64_t>(interval)) {
            return;
        }
        // Cleared before the save is requested: a change that arrives while the file is being
        // written sets it again and gets a save of its own later.
        m_configDirty.store(false);
        m_autoSaveTimer.start();
    }
    requestSave();
}

} // namespace quorva::com::server
