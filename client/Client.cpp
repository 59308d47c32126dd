#include "client/Client.h"

#include <cerrno>
#include <chrono>

#include "client/ClientException.h"
#include "client/RequestSender.h"
#include "client/messages/ConfigLogging.h"
#include "client/messages/ConfigStreaming.h"
#include "client/messages/GetAnalyzerConfig.h"
#include "client/messages/GetBreakupConfig.h"
#include "client/messages/GetCamImgOverridden.h"
#include "client/messages/GetCameraConfig.h"
#include "client/messages/GetDatabase.h"
#include "client/messages/GetDatabaseComparator.h"
#include "client/messages/GetDatabaseConfig.h"
#include "client/messages/LogUpdate.h"
#include "client/messages/ServerShutdown.h"
#include "client/messages/SetAnalyzerConfig.h"
#include "client/messages/SetBreakupConfig.h"
#include "client/messages/SetCameraConfig.h"
#include "client/messages/SetCameraSource.h"
#include "client/messages/SetDatabase.h"
#include "client/messages/SetDatabaseComparator.h"
#include "client/messages/SetDatabaseConfig.h"
#include "client/messages/SetSysTime.h"
#include "client/messages/Stream.h"
#include "client/messages/TestConnection.h"
#include "client/messages/UnsetCameraSource.h"
#include "vision/Version.h"
#include "vision/concurrent/Lock.h"
#include "vision/io/net/SocketException.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/ConfigurationXml.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/DatabaseXml.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/XmlReader.h"

namespace quorva::com::client {

using quorva::concurrent::Lock;
using quorva::io::net::SocketException;

namespace {

const char* const WrongVersionText =
    "Wrong server version. Please install a compatible server or update the Dolvane client.";

} // namespace

Client::Client(quorva::com::ConnectionTester* tester) : Client(Mode::Configuration, tester) {}

Client::Client(Mode mode, quorva::com::ConnectionTester* tester)
    : m_mode(mode), m_logger(quorva::logging::Logging::singleton().getLogger("Client")),
      m_tester(tester),
      m_sender(std::make_unique<RequestSender>(
          channel,
          [this](std::uint64_t generation) {
              return generation == m_generation.load() && connectionState.load() == Connected;
          },
          [this](std::uint64_t generation, const std::string& reason) {
              sendFailed(generation, reason);
          }))
{
    namespace m = messages;
    // The prototypes read each body on their own and take dataLock only to commit it.
    channel.registerMessage(std::make_unique<m::GetCameraConfig>(cameraConfiguration, this));
    channel.registerMessage(std::make_unique<m::GetAnalyzerConfig>(analyzerConfiguration, this));
    channel.registerMessage(std::make_unique<m::GetDatabase>(database, this));
    channel.registerMessage(std::make_unique<m::GetDatabaseConfig>(database, this));
    channel.registerMessage(std::make_unique<m::GetDatabaseComparator>(database, this));
    channel.registerMessage(std::make_unique<m::GetBreakupConfig>(breakupConfiguration, this));
    channel.registerMessage(std::make_unique<m::Stream>(*this));
    channel.registerMessage(std::make_unique<m::TestConnection>());
    channel.registerMessage(std::make_unique<m::ConfigLogging>(true, serverLogMirror, this));
    channel.registerMessage(std::make_unique<m::LogUpdate>(serverLogMirror, this));
    if (m_mode == Mode::TestTool) {
        channel.registerMessage(std::make_unique<m::GetCamImgOverridden>(&imageOverridden, this));
    }
}

Client::~Client()
{
    disconnect();
    // Its thread calls back into this client: it ends first.
    m_sender->stop();
    try {
        join();
    } catch (const std::exception& e) {
        // Destroyed from its own receive thread: the thread is left to end by itself.
        m_logger.fatal(e.what());
    }
    unregisterKeepAlive();
    if (m_testerUsed) {
        // A tick that began before the removal may still be calling this client.
        tester().waitForTickToEnd();
    }
    channel.reset();
}

quorva::com::ConnectionTester& Client::tester()
{
    return m_tester != nullptr ? *m_tester : quorva::com::ConnectionTester::singleton();
}

void Client::openConnection(const char* host, std::uint16_t port)
{
    // On the channel's own socket, so that a disconnect from another thread (the user giving
    // up) ends the attempt at once; a silent host fails after the connect time-out.
    channel.open();
    // A disconnect that came before the socket existed had nothing to shut down.
    if (connectionState.load() != Connecting) {
        throw SocketException::fromErrno("Connecting to host failed.", EINTR);
    }
    channel.connect(host, port, m_timeouts.connectMillis);
    channel.setSendTimeout(m_timeouts.sendMillis);
    // Before the receive thread starts, which reads it.
    channel.setBodyTimeout(m_timeouts.bodyMillis);
}

void Client::readHello(std::int32_t (&values)[6])
{
    // Exactly 24 bytes, straight from the socket; the buffered stream stays empty.
    std::uint8_t bytes[24] = {};
    std::int32_t received = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeouts.helloMillis);
    while (received < 24) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw SocketException::fromErrno("Couldn't read data.", ETIMEDOUT);
        }
        if (!channel.waitReadable(static_cast<std::int32_t>(left.count()))) {
            continue;
        }
        const std::int32_t part = channel.receive(bytes + received, 24 - received);
        if (part <= 0) {
            throw SocketException::fromErrno("Couldn't read data.", ECONNRESET);
        }
        received += part;
    }
    for (int i = 0; i < 6; ++i) {
        const std::uint32_t bits = static_cast<std::uint32_t>(bytes[4 * i]) |
                                   (static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8) |
                                   (static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16) |
                                   (static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
        values[i] = static_cast<std::int32_t>(bits);
    }
}

void Client::connect(const char* host)
{
    connect(host, m_mode == Mode::TestTool ? TestToolPort : DefaultPort);
}

void Client::connect(const char* host, std::uint16_t port)
{
    if (isCurrentThread()) {
        join(); // throws "Current thread cannot join itself." with the connection untouched
    }
    // A connection still up would keep its receive thread (and so the join below) going for
    // ever: it is ended first.
    disconnect();
    // The previous receive thread has noticed its shut-down socket (or ends now); only then is
    // the socket closed, so no thread ever polls a handle number that has been reused.
    join();
    std::lock_guard<std::mutex> connecting(m_connectMutex);
    // Requests still queued for an earlier connection never reach this one.
    ++m_generation;
    setLastFailure({});
    // A new connection starts without server logging.
    m_serverLoggingOn.store(false);
    m_loggingExchanges.store(0);
    m_unaskedServerLogs.store(0);
    m_unmirroredReported.store(false);
    try {
        m_logger.info("Connecting to server...");
        connectionState.store(Connecting);
        channel.reset();
        openConnection(host, port);

        std::int32_t hello[6] = {};
        readHello(hello);
        imageWidth.store(hello[4]);
        imageHeight.store(hello[5]);
        const quorva::Version& version = quorva::Version::singleton();
        if (hello[0] != version.major() || hello[1] != version.minor() ||
            hello[2] != version.patch()) {
            disconnect();
            throw ClientException(WrongVersionText);
        }
        namespace limits = quorva::io::serialization::limits;
        const std::int64_t width = hello[4];
        const std::int64_t height = hello[5];
        if (width < 0 || height < 0 || width > limits::MaxImageSide ||
            height > limits::MaxImageSide || width * height > quorva::image::Image::MaxByteCount) {
            throw ClientException("Invalid image size: " + std::to_string(width) + " x " +
                                  std::to_string(height) + ".");
        }
        {
            quorva::image::Image placeholder(
                static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), 1,
                quorva::image::Image::FormatGrey, quorva::image::Image::ColourSpaceGrey,
                quorva::image::Image::Init::Cleared);
            Lock lock(dataLock);
            binarizedImage = placeholder;
        }

        start();

        if (m_mode == Mode::Configuration) {
            namespace m = messages;
            channel.send(std::make_unique<m::GetCameraConfig>(cameraConfiguration));
            channel.send(std::make_unique<m::GetAnalyzerConfig>(analyzerConfiguration));
            channel.send(std::make_unique<m::GetDatabase>(database));
            channel.send(std::make_unique<m::GetBreakupConfig>(breakupConfiguration));
        }

        std::int32_t expected = Connecting;
        if (!connectionState.compare_exchange_strong(expected, Connected)) {
            // The receive thread gave the connection up meanwhile.
            throw SocketException("Connection closed by peer.");
        }
        notify(UpdateEvent::ConnectionChanged);
        if (m_mode == Mode::Configuration) {
            notifyConfiguration();
        }
        registerKeepAlive();
        m_logger.fine("Connected to server.");
    } catch (const std::exception& e) {
        const std::string text = e.what();
        setLastFailure(text);
        disconnect();
        m_logger.fatal("Error sending request. " + text);
        if (!isCurrentThread()) {
            join();
            channel.reset();
        }
        throw ClientException(text);
    }
}

void Client::disconnect()
{
    const std::int32_t old = connectionState.exchange(Disconnected);
    if (old == Disconnected) {
        return;
    }
    m_logger.info("Disconnecting from server...");
    ++m_generation;
    m_sender->dropQueued();
    unregisterKeepAlive();
    if (old == Connected) {
        notify(UpdateEvent::ConnectionChanged);
    }
    // Shut down, not closed: the receive thread may still be polling the handle. It wakes,
    // fails and ends; the next connect or the destructor closes the socket after joining it.
    channel.shutdown();
    if (const std::int64_t dropped = m_unaskedServerLogs.load(); dropped > 0) {
        m_logger.info("Dropped " + std::to_string(dropped) +
                      " log lines the server sent without being asked.");
    }
    m_logger.fine("Disconnected from server.");
}

void Client::run()
{
    while (connectionState.load() != Disconnected) {
        try {
            // No lock around the body: each prototype commits under dataLock itself once its
            // body has been read, so a stalled body never blocks the setters.
            channel.receive();
        } catch (const std::exception& e) {
            if (connectionState.load() != Disconnected) {
                m_logger.fatal(std::string("Error receving response. ") + e.what());
                setLastFailure(e.what());
                disconnect();
            }
            break;
        }
    }
}

void Client::onEvent(const quorva::com::ConnectionTester::TickEvent&)
{
    if (connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::TestConnection>());
    }
}

void Client::sendRequest(std::unique_ptr<quorva::io::com::Message> message)
{
    post(std::move(message));
}

std::shared_ptr<RequestSender::Ticket>
Client::post(std::unique_ptr<quorva::io::com::Message> message)
{
    if (!message || connectionState.load() != Connected) {
        return nullptr;
    }
    const std::uint64_t generation = m_generation.load();
    try {
        // Built here, in memory, from the copies as they are now (under dataLock when the
        // caller holds it); the sender thread does the socket write.
        std::vector<std::uint8_t> bytes = quorva::io::com::Com::frameOf(*message);
        return m_sender->post(message->identifier(), message->type(), std::move(bytes), generation);
    } catch (const std::exception& e) {
        sendFailed(generation, e.what());
        return nullptr;
    }
}

void Client::sendFailed(std::uint64_t generation, const std::string& reason)
{
    // A failure of a connection that has ended already (the disconnect shut its socket down)
    // is no news.
    if (generation != m_generation.load() || connectionState.load() == Disconnected) {
        return;
    }
    m_logger.fatal("Error sending request. " + reason);
    setLastFailure(reason);
    disconnect();
}

void Client::setLastFailure(const std::string& reason)
{
    std::lock_guard<std::mutex> guard(m_failureMutex);
    m_lastFailure = reason;
}

std::string Client::lastFailure() const
{
    std::lock_guard<std::mutex> guard(m_failureMutex);
    return m_lastFailure;
}

void Client::registerKeepAlive()
{
    std::lock_guard<std::mutex> guard(m_keepAliveMutex);
    if (m_keepAliveRegistered || connectionState.load() != Connected) {
        return;
    }
    quorva::com::ConnectionTester& clock = tester();
    if (clock.listenerCount() >= quorva::com::ConnectionTester::MaxListeners) {
        return; // no keep-alives for this client
    }
    clock.addListener(this);
    m_keepAliveRegistered = true;
    m_testerUsed = true;
}

void Client::unregisterKeepAlive()
{
    std::lock_guard<std::mutex> guard(m_keepAliveMutex);
    if (m_keepAliveRegistered) {
        tester().removeListener(this);
        m_keepAliveRegistered = false;
    }
}

void Client::notify(std::int32_t kind)
{
    UpdateEvent event;
    event.source = this;
    event.kind = kind;
    notifyListeners(event);
}

void Client::notifyNewData()
{
    notify(UpdateEvent::NewData);
}

void Client::setCameraConfig(const quorva::camera::CameraConfig& config)
{
    Lock lock(dataLock);
    cameraConfiguration = config;
    if (connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::SetCameraConfig>(cameraConfiguration));
    }
    notify(UpdateEvent::CameraConfigChanged);
}

void Client::setAnalyzerConfig(const quorva::analysis::AnalyzerConfig& config)
{
    Lock lock(dataLock);
    analyzerConfiguration = config;
    if (connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::SetAnalyzerConfig>(analyzerConfiguration));
    }
    notify(UpdateEvent::AnalyzerConfigChanged);
}

void Client::setBreakupConfig(const quorva::breakup::BreakupConfig& config)
{
    Lock lock(dataLock);
    breakupConfiguration = config;
    if (connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::SetBreakupConfig>(breakupConfiguration));
    }
    notify(UpdateEvent::BreakupConfigChanged);
}

void Client::setDatabase(const quorva::database::Database& source)
{
    Lock lock(dataLock);
    if (&source != &database) {
        database = source;
    }
    if (connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::SetDatabase>(database));
    }
    notify(UpdateEvent::DatabaseChanged);
}

void Client::setDatabaseConfig(const quorva::database::DatabaseConfig& config)
{
    Lock lock(dataLock);
    try {
        database.setConfig(config);
    } catch (const std::exception& e) {
        m_logger.warning(e.what()); // a configuration without comparator entry is not taken
    }
    if (connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::SetDatabaseConfig>(database));
    }
    notify(UpdateEvent::DatabaseConfigChanged);
}

void Client::setDatabaseComparator(const quorva::database::Comparator& parameters)
{
    Lock lock(dataLock);
    database.setComparatorConfig(parameters);
    if (connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::SetDatabaseComparator>(database));
    }
    notify(UpdateEvent::ComparatorConfigChanged);
}

void Client::shutdownServer()
{
    Lock lock(dataLock);
    if (connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::ServerShutdown>());
    }
}

void Client::setStreamingConfig(std::int32_t mask)
{
    if (connectionState.load() != Connected) {
        return;
    }
    Lock lock(dataLock);
    sendRequest(std::make_unique<messages::ConfigStreaming>(mask));
}

void Client::sendConfiguration()
{
    if (connectionState.load() != Connected) {
        return;
    }
    // The four bodies are built from the copies together, under dataLock.
    Lock lock(dataLock);
    sendRequest(std::make_unique<messages::SetCameraConfig>(cameraConfiguration));
    sendRequest(std::make_unique<messages::SetAnalyzerConfig>(analyzerConfiguration));
    sendRequest(std::make_unique<messages::SetDatabase>(database));
    sendRequest(std::make_unique<messages::SetBreakupConfig>(breakupConfiguration));
}

void Client::sendSystemTime()
{
    if (connectionState.load() != Connected) {
        return;
    }
    sendRequest(std::make_unique<messages::SetSysTime>());
    m_logger.fine("Sent system time to Quorva Server.");
}

void Client::setServerLogging(bool on)
{
    if (connectionState.load() != Connected) {
        return;
    }
    ++m_loggingExchanges;
    m_serverLoggingOn.store(on);
    // The sender thread waits for the answer; the receive thread commits it and notifies
    // ServerLogsReplaced.
    sendRequest(std::make_unique<messages::ConfigLogging>(on, serverLogMirror));
}

bool Client::takesServerLogs() const
{
    return m_serverLoggingOn.load() || m_loggingExchanges.load() > 0;
}

void Client::dropUnaskedServerLog()
{
    if (m_unaskedServerLogs.fetch_add(1) == 0) {
        m_logger.warning("Dropping log lines the server sends without being asked.");
    }
}

void Client::dropUnmirroredLogger()
{
    if (!m_unmirroredReported.exchange(true)) {
        m_logger.warning("The server has more than " + std::to_string(MaxMirroredLoggers) +
                         " loggers; the log lines of the others are not shown.");
    }
}

void Client::serverLoggingAnswered()
{
    std::int32_t exchanges = m_loggingExchanges.load();
    while (exchanges > 0 && !m_loggingExchanges.compare_exchange_weak(exchanges, exchanges - 1)) {
    }
}

void Client::showRecordedFrame(const quorva::image::Image& original,
                               const quorva::image::Image& binarized,
                               const quorva::analysis::Frame& recordedFrame,
                               const quorva::database::Matchings& recordedMatchings)
{
    showingRecordedFrame.store(1);
    Lock lock(dataLock);
    originalImage = original;
    binarizedImage = binarized;
    frame = recordedFrame;
    matchings = recordedMatchings;
    streamingMask = 15;
    notifyNewData();
}

void Client::setCameraSource(std::shared_ptr<const quorva::image::Image> image)
{
    // No dataLock: the body is written from the shared image, which nobody changes.
    if (image && connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::SetCameraSource>(std::move(image)));
    }
}

void Client::unsetCameraSource()
{
    if (connectionState.load() == Connected) {
        sendRequest(std::make_unique<messages::UnsetCameraSource>());
    }
}

bool Client::requestImageOverridden()
{
    // Behind everything posted before it (a SetCameraSource above all), so the answer is about
    // the latest image.
    if (const auto ticket = post(std::make_unique<messages::GetCamImgOverridden>())) {
        ticket->wait();
    }
    return imageOverridden.load();
}

FrameData Client::frameData()
{
    Lock lock(dataLock);
    FrameData data;
    data.originalImage = originalImage;
    data.binarizedImage = binarizedImage;
    data.frame = frame;
    data.matchings = matchings;
    data.streamingMask = streamingMask;
    data.showingRecordedFrame = showingRecordedFrame.load() != 0;
    return data;
}

quorva::camera::CameraConfig Client::cameraConfig()
{
    Lock lock(dataLock);
    return cameraConfiguration;
}

quorva::analysis::AnalyzerConfig Client::analyzerConfig()
{
    Lock lock(dataLock);
    return analyzerConfiguration;
}

quorva::breakup::BreakupConfig Client::breakupConfig()
{
    Lock lock(dataLock);
    return breakupConfiguration;
}

quorva::database::DatabaseConfig Client::databaseConfig()
{
    Lock lock(dataLock);
    return database.getConfig();
}

quorva::logging::LoggingSnapshot Client::serverLogSnapshot()
{
    Lock lock(dataLock);
    return serverLogMirror.snapshot();
}

void Client::readConfiguration(quorva::io::serialization::XmlReader& reader)
{
    namespace ser = quorva::io::serialization;
    Lock lock(dataLock);
    // A number the reader cannot read refuses the document instead of leaving a default in
    // place; the caller's setting comes back afterwards.
    const ser::XmlReader::StrictNumbers strict(reader);
    // All four sections are read into records of their own first: a document that fails
    // half-way changes nothing, so a later sendConfiguration never pushes a mixture.
    reader.beginElement("Camera");
    const quorva::camera::CameraConfig camera = ser::readCameraConfig(reader);
    reader.endElement();
    reader.beginElement("Analyzer");
    const quorva::analysis::AnalyzerConfig analyzer = ser::readAnalyzerConfig(reader);
    reader.endElement();
    reader.beginElement("Database");
    const ser::DatabaseContents contents = ser::readDatabaseSection(reader);
    reader.endElement();
    reader.beginElement("PolygonDivider");
    const quorva::breakup::BreakupConfig divider = ser::readBreakupConfig(reader);
    reader.endElement();

    // The database checks the contents before it changes anything; it goes first so that its
    // refusal leaves every copy as it was.
    try {
        contents.applyTo(database);
    } catch (const ser::SerializationException&) {
        throw;
    } catch (const std::exception& e) {
        throw ser::SerializationException(e.what());
    }
    cameraConfiguration = camera;
    analyzerConfiguration = analyzer;
    breakupConfiguration = divider;
    notifyConfiguration();
}

void Client::writeConfiguration(quorva::io::serialization::XmlWriter& writer)
{
    Lock lock(dataLock);
    writeSections(writer);
    notifyConfiguration();
}

void Client::notifyConfiguration()
{
    for (const std::int32_t kind :
         {UpdateEvent::CameraConfigChanged, UpdateEvent::AnalyzerConfigChanged,
          UpdateEvent::DatabaseChanged, UpdateEvent::BreakupConfigChanged}) {
        notify(kind);
    }
}

void Client::writeSections(quorva::io::serialization::XmlWriter& writer)
{
    namespace ser = quorva::io::serialization;
    Lock lock(dataLock);
    writer.beginElement("Camera");
    ser::writeCameraConfig(writer, cameraConfiguration);
    writer.endElement();
    writer.beginElement("Analyzer");
    ser::writeAnalyzerConfig(writer, analyzerConfiguration);
    writer.endElement();
    writer.beginElement("Database");
    ser::writeDatabaseSection(writer, ser::DatabaseContents::capture(database));
    writer.endElement();
    writer.beginElement("PolygonDivider");
    ser::writeBreakupConfig(writer, breakupConfiguration);
    writer.endElement();
}

} // namespace quorva::com::client
