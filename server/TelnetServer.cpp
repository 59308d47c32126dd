/*
 * Answers the robot text protocol on one thread. run() opens the listener, accepts a connection
 * and hands it to m_socket; serveConnection() then reads a line, builds the reply and sends it,
 * over and over. onEvent() brings in a frame's matchings from another thread under m_resultMutex,
 * while m_stateMutex guards the running flag and the configuration. The waits for a connection, a
 * line or a frame are cut into slices with a look at the running flag in between, so that stop()
 * is noticed soon. Errors that end a connection arrive in run(), which closes the listener too and
 * starts again after a pause.
 */
#include "server/TelnetServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <exception>
#include <limits>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/ResultCollector.h"
#include "server/TelnetResponder.h"
#include "server/TextFormat.h"
#include "vision/Exception.h"
#include "vision/io/net/SocketException.h"
#include "vision/logging/Logging.h"

namespace quorva::com::server {

namespace {
// Upper limit of one slice: a wait that nothing wakes still sees a cleared running flag after
// about 100 ms.
constexpr std::int32_t ReadSliceMillis = 100;
} // namespace

TelnetServer::TelnetServer(const quorva::database::Database& database,
                           std::function<bool()> serverRunning)
    : m_database(database), m_serverRunning(std::move(serverRunning)),
      m_logger(quorva::logging::Logging::singleton().getLogger("Telnet"))
{
}

TelnetServer::~TelnetServer()
{
    // An exception that left the destructor would terminate the process.
    try {
        stop();
    } catch (...) {
    }
}

void TelnetServer::setConfig(const TelnetConfig& config)
{
    // run() compares the port once per round. A port changed while acceptController() waits
    // therefore takes effect only after a connection came and ended, or after an error.
    std::lock_guard<std::mutex> guard(m_stateMutex);
    m_config = config;
}

TelnetConfig TelnetServer::getConfig() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_config;
}

void TelnetServer::start()
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    // Called on the server's own thread, stop() clears the flag without joining, so the thread can
    // still be running while m_running is false. start() does nothing in that case either.
    if (m_running || Thread::isRunning()) {
        return;
    }
    m_running = true;
    Thread::start();
}

void TelnetServer::stop()
{
    {
        // Changed under the mutex so that pause() cannot miss the notification between testing the
        // flag and falling asleep.
        std::lock_guard<std::mutex> guard(m_stateMutex);
        m_running = false;
    }
    m_stateChanged.notify_all();
    {
        // The empty lock is needed: waitForResult() tests the running flag while it holds this
        // mutex. Once the lock was obtained, the waiter is either asleep and gets the
        // notification, or will still see the cleared flag.
        std::lock_guard<std::mutex> guard(m_resultMutex);
    }
    m_resultArrived.notify_all();
    // Wakes accept and reads; the thread checks the running flag right after its listen, so a
    // stop that comes before the listen is seen as well.
    m_socket.shutdown();
    // A thread cannot join itself.
    if (!isCurrentThread()) {
        join();
    }
}

bool TelnetServer::keepRunning() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_running;
}

void TelnetServer::pause(std::int32_t millis)
{
    // The predicate ends the pause early when the server stops, and at once when it already has.
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_stateChanged.wait_for(lock, std::chrono::milliseconds(millis), [this] { return !m_running; });
}

void TelnetServer::onEvent(const quorva::breakup::FrameProcessedEvent& event)
{
    // An event without matchings does not count as a result; a waiting request goes on waiting.
    if (event.matchings == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_resultMutex);
        // Each frame replaces the one before, so a request gets the latest. The ready flag stays
        // set until a result request uses it up; a request that comes after such a frame is
        // answered without waiting.
        m_matchings = *event.matchings;
        m_resultReady = true;
    }
    m_resultArrived.notify_all();
}

void TelnetServer::openListener(std::uint16_t port)
{
    // The old listener goes first, so that opening the same port again does not collide with it.
    closeListener();
    // Non-blocking, because turnAwayWaiting() accepts until the queue is empty and would otherwise
    // hang on the last call.
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (handle < 0) {
        throw quorva::io::net::SocketException::fromErrno("Couldn't open socket.", errno);
    }
    // Lets bind succeed while earlier connections of this port are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(handle);
        throw quorva::io::net::SocketException::fromErrno("Binding socket failed.", error);
    }
    if (::listen(handle, ListenBacklog) != 0) {
        const int error = errno;
        ::close(handle);
        throw quorva::io::net::SocketException::fromErrno("Error listening.", error);
    }
    // Asks for the port really bound: with port 0 the system picks a free one. m_listenerPort then
    // holds the picked port, while m_configuredPort stays 0, so that run() sees no change and
    // keeps the listener open.
    socklen_t length = sizeof address;
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    // The members are set only after every step succeeded; a throw above leaves m_listener at -1.
    m_listener = handle;
    m_listenerPort = ntohs(address.sin_port);
    m_configuredPort = port;
}

void TelnetServer::closeListener()
{
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
    m_listenerPort = 0;
}

int TelnetServer::acceptController()
{
    while (keepRunning()) {
        pollfd entry{m_listener, POLLIN, 0};
        // A time-out and an interrupted poll both lead back to the check of the running flag.
        if (::poll(&entry, 1, ReadSliceMillis) <= 0) {
            continue;
        }
        // On Linux the new socket does not inherit O_NONBLOCK from the listener, so the connection
        // is a blocking one.
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            return connection;
        }
        // These errors concern a single attempt, such as a peer that gave up between poll and
        // accept, and the wait goes on. Others are thrown, and run() opens the listener anew.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
            throw quorva::io::net::SocketException::fromErrno("Error accepting connection.", errno);
        }
    }
    return -1;
}

void TelnetServer::turnAwayWaiting()
{
    // Only while the served controller is there and idle: one that comes right after it left,
    // or while its last request (say EXIT) is still unread, is the next to be served.
    if (m_listener < 0 || peerLeft()) {
        return;
    }
    try {
        if (m_socket.available() > 0) {
            return;
        }
    } catch (const std::exception&) {
        return;
    }
    // Empties the whole queue; accept4 returns -1 when nothing is left. Linger switched on with
    // zero seconds makes close send a reset instead of the normal end of a connection.
    for (;;) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            return;
        }
        // One controller at a time: the next learns it at once from a reset, instead of
        // waiting in the queue for a greeting that would not come.
        const linger reset{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(connection);
    }
}

void TelnetServer::run()
{
    while (keepRunning()) {
        try {
            m_logger.info("Telnet server waiting for connection...");
            std::uint16_t port;
            {
                std::lock_guard<std::mutex> guard(m_stateMutex);
                port = m_config.Port;
            }
            // Open while connections are served, so that one arriving meanwhile is reset rather
            // than left half-open when the queue is dropped.
            if (m_listener < 0 || port != m_configuredPort) {
                openListener(port);
            }
            m_listeningPort.store(m_listenerPort);
            const int connection = acceptController();
            m_listeningPort.store(0);
            if (connection < 0) {
                break;
            }
            m_socket.adopt(connection);
            // A stop() that ran before the connection was adopted could not shut it down. It
            // clears the flag before its shutdown, so this check catches that case.
            if (!keepRunning()) {
                break;
            }
            m_logger.info("Telnet server connected.");
            serveConnection();
        } catch (const std::exception& e) {
            m_listeningPort.store(0);
            // With the listener closed, the next round opens a new one, whatever failed.
            closeListener();
            if (keepRunning()) {
                m_logger.fatal(e.what());
                // Keeps a lasting error, such as a port in use, from filling the log in a tight
                // loop; stop() cuts the pause short.
                pause(2000);
            }
        }
        // Reached after a normal end and after an error alike. Bytes left over from one controller
        // must not be taken for the first request of the next.
        m_socket.close();
        m_socket.resetStreams();
        m_lines.clear();
    }
    m_listeningPort.store(0);
    m_socket.close();
    closeListener();
    m_logger.info("Telnet server disconnected.");
}

void TelnetServer::serveConnection()
{
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        m_connectionTimeout = m_config.Timeout;
    }
    m_lines.clear();
    // The idle time-out covers a controller that stops reading as well as one that stops
    // writing: a send that cannot go out for that long ends the connection.
    const std::int64_t timeoutMillis = std::int64_t{m_connectionTimeout} * 1000;
    // The time-out is in seconds and the socket takes 32-bit milliseconds: 3,000,000 s would be
    // 3,000,000,000 ms, above the maximum of 2,147,483,647, and is cut to that.
    m_socket.setSendTimeout(static_cast<std::int32_t>(
        std::min<std::int64_t>(timeoutMillis, std::numeric_limits<std::int32_t>::max())));
    if (!sendOrTimeOut(TelnetResponder::Greeting)) {
        return;
    }
    // Idle time counts from the greeting and then from the last reply sent, not from the last byte
    // received, so half a line does not restart it.
    m_idleTimer.start();
    TelnetLineBuffer::Line line;
    while (keepRunning() && readLine(line)) {
        TelnetResponder::Response response;
        if (line.overlong) {
            m_logger.fine("Request: '" + printable(line.text.substr(0, 64)) + "...'");
            response = TelnetResponder::respondOverlong();
        } else {
            m_logger.fine("Request: '" + printable(line.text) + "'");
            const TelnetRequest request = TelnetRequest::parse(line.text);
            // Leaves before anything is sent; run() then closes the connection.
            if (request.kind == TelnetRequest::Kind::Exit) {
                return;
            }
            if (request.needsResult()) {
                if (!waitForResult()) {
                    // waitForResult() returns false for three reasons. A stop or a departed
                    // controller ends the connection; a wait that merely reached its limit gets a
                    // reply, and the connection goes on.
                    if (!keepRunning() || peerLeft()) {
                        return;
                    }
                    response = TelnetResponder::respondNoResult();
                } else {
                    quorva::database::Matchings matchings;
                    {
                        // Copied under the lock, so that collecting the results and building the
                        // reply do not hold up onEvent().
                        std::lock_guard<std::mutex> guard(m_resultMutex);
                        matchings = m_matchings;
                    }
                    // An empty m_serverRunning counts as not running.
                    response =
                        TelnetResponder::respond(request, m_serverRunning && m_serverRunning(),
                                                 ResultCollector::collect(matchings, m_database));
                    // Cleared after the reply was built: a frame that arrived in the meantime
                    // counts as used as well, and the next result request waits for a later one.
                    std::lock_guard<std::mutex> guard(m_resultMutex);
                    m_resultReady = false;
                }
            } else {
                response =
                    TelnetResponder::respond(request, m_serverRunning && m_serverRunning(), {});
            }
        }
        for (const auto& log : response.logs) {
            m_logger.log(log.level, log.text);
        }
        if (!sendOrTimeOut(response.bytes)) {
            return;
        }
        if (m_connectionTimeout != 0) {
            m_idleTimer.start();
        }
    }
}

bool TelnetServer::idleTimedOut()
{
    if (m_connectionTimeout == 0) {
        return false;
    }
    const std::int64_t idleMicros = m_idleTimer.elapsedMicros();
    // Widened before multiplying: 5000 s are 5,000,000,000 microseconds, more than 32 bits hold.
    // Exactly the time-out is not yet too long.
    if (idleMicros > static_cast<std::int64_t>(m_connectionTimeout) * 1000000) {
        m_logger.warning("Connection timed out.");
        return true;
    }
    return false;
}

bool TelnetServer::readLine(TelnetLineBuffer::Line& line)
{
    char chunk[TelnetLineBuffer::Capacity];
    for (;;) {
        // One receive can bring several lines, so buffered ones are handed out before the socket
        // is read again.
        if (auto next = m_lines.next()) {
            line = std::move(*next);
            return true;
        }
        if (!keepRunning()) {
            return false;
        }
        if (!m_socket.waitReadable(ReadSliceMillis)) {
            turnAwayWaiting();
            if (idleTimedOut()) {
                return false;
            }
            continue;
        }
        // Asks for no more than the line buffer can still take, so append() gets nothing it has no
        // room for.
        const std::int32_t want = static_cast<std::int32_t>(m_lines.freeSpace());
        const std::int32_t got = m_socket.receive(chunk, want);
        if (got <= 0) {
            return false; // the controller closed the connection
        }
        m_lines.append(chunk, static_cast<std::size_t>(got));
    }
}

bool TelnetServer::peerLeft()
{
    try {
        // A socket that is readable but has no bytes available is at the end of its stream. With 5
        // unread bytes the controller still counts as present, even if it has already closed.
        return m_socket.waitReadable(0) && m_socket.available() == 0;
    } catch (const std::exception&) {
        return true;
    }
}

bool TelnetServer::waitForResult()
{
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ResultWaitLimitMillis);
    std::unique_lock<std::mutex> lock(m_resultMutex);
    while (!m_resultReady) {
        if (!keepRunning() || std::chrono::steady_clock::now() >= limit) {
            return false;
        }
        m_resultArrived.wait_for(lock, std::chrono::milliseconds(ReadSliceMillis));
        if (!m_resultReady) {
            // onEvent() needs this mutex, so it is released during the socket calls. A frame may
            // arrive meanwhile; the loop condition looks at the flag again.
            lock.unlock();
            turnAwayWaiting();
            const bool gone = peerLeft();
            lock.lock();
            if (gone) {
                return false;
            }
        }
    }
    return true;
}

bool TelnetServer::sendOrTimeOut(const std::string& bytes)
{
    try {
        sendBytes(bytes);
        return true;
    } catch (const quorva::io::net::SocketException& e) {
        // EAGAIN from a send means that the send time-out ran out. Any other error goes up to
        // run().
        if (e.code() != quorva::io::net::SocketException::codeFromErrno(EAGAIN)) {
            throw;
        }
        m_logger.warning("Connection timed out.");
        return false;
    }
}

void TelnetServer::sendBytes(const std::string& bytes)
{
    if (bytes.empty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_writeMutex);
    m_socket.send(bytes.data(), bytes.size());
}

} // namespace quorva::com::server
