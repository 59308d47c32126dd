#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "server/TelnetConfig.h"
#include "server/TelnetLineBuffer.h"
#include "vision/breakup/FrameProcessedEvent.h"
#include "vision/concurrent/Thread.h"
#include "vision/database/Matchings.h"
#include "vision/io/net/TCPSocket.h"
#include "vision/logging/Logger.h"
#include "vision/util/Listener.h"
#include "vision/util/Timer.h"

namespace quorva::database {
class Database;
}

namespace quorva::com::server {

// Answers one robot controller at a time on the text command protocol: version, camera state,
// the number of recognised objects and each object's template, grip and position, or all results
// of a frame as a binary block. Each result request waits for a frame processed after the
// previous one. An optional idle time-out drops a silent controller, and one that stops reading.
//
// The port stays open while a controller is served; a connection that comes meanwhile is reset at
// once, so no controller waits for a greeting that will not come.
//
// Threads: its own thread accepts and serves; the capture thread hands in each frame's
// matchings (onEvent); stop() comes from the camera server. Waiting for a result ends when a
// frame arrives, the controller leaves, the server stops or no frame came for ResultWaitLimit.
class TelnetServer : public quorva::concurrent::Thread,
                     public quorva::util::Listener<quorva::breakup::FrameProcessedEvent> {
public:
    static constexpr std::int32_t ResultWaitLimitMillis = 10000;
    // Connections that may wait to be accepted (or turned away) at once.
    static constexpr int ListenBacklog = 64;

    // database is read for the template values; serverRunning answers IMAGE.
    TelnetServer(const quorva::database::Database& database, std::function<bool()> serverRunning);
    ~TelnetServer() override;

    // Port takes effect at the next listen, Timeout at the next connection.
    void setConfig(const TelnetConfig& config);
    TelnetConfig getConfig() const;

    // Starts the thread (once; a second call while running does nothing).
    void start() override;
    // Ends the connection or the wait for one and joins the thread.
    void stop();

    // A copy of the frame's matchings for the next result request (capture thread).
    void onEvent(const quorva::breakup::FrameProcessedEvent& event) override;

    // The port listened on while waiting for a controller (0 when not listening).
    std::uint16_t listeningPort() const { return m_listeningPort.load(); }

protected:
    void run() override;

private:
    void serveConnection();
    // Reads until a line is complete; false when the connection ended.
    bool readLine(TelnetLineBuffer::Line& line);
    // Waits for a frame after the previous result request; false when none is coming.
    bool waitForResult();
    bool peerLeft();
    void sendBytes(const std::string& bytes);
    // Sends; false (with a WARNING) when the controller took nothing for the idle time-out.
    bool sendOrTimeOut(const std::string& bytes);
    bool keepRunning() const;
    void pause(std::int32_t millis);
    bool idleTimedOut();
    void openListener(std::uint16_t port);
    void closeListener();
    // The next controller's connection, or -1 when the server stops.
    int acceptController();
    // Resets every connection waiting to be accepted (while one controller is served).
    void turnAwayWaiting();

    const quorva::database::Database& m_database;
    std::function<bool()> m_serverRunning;
    quorva::logging::Logger& m_logger;

    mutable std::mutex m_stateMutex; // running flag and configuration
    std::condition_variable m_stateChanged;
    bool m_running = false;
    TelnetConfig m_config;
    std::uint32_t m_connectionTimeout = 0;

    quorva::io::net::TCPSocket m_socket;
    int m_listener = -1; // the listening socket, this server's thread only
    std::uint16_t m_listenerPort = 0;
    std::uint16_t m_configuredPort = 0;
    std::atomic<std::uint16_t> m_listeningPort{0};
    std::mutex m_writeMutex; // everything sent
    TelnetLineBuffer m_lines;
    quorva::util::Timer m_idleTimer;

    std::mutex m_resultMutex; // the matchings copy and resultReady
    std::condition_variable m_resultArrived;
    quorva::database::Matchings m_matchings;
    bool m_resultReady = false;
};

} // namespace quorva::com::server
