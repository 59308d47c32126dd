#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/ClientChannel.h"
#include "server/ConfigFile.h"
#include "server/OriginalImageDemand.h"
#include "server/ServerConfig.h"
#include "server/ServerOptions.h"
#include "server/StreamingSelection.h"
#include "server/TelnetServer.h"
#include "server/TirselServer.h"
#include "server/UDPSender.h"
#include "vision/analysis/Analyzer.h"
#include "vision/breakup/FrameProcessedEvent.h"
#include "vision/breakup/PolygonDivider.h"
#include "vision/camera/Camera.h"
#include "vision/com/ConnectionTester.h"
#include "vision/concurrent/Mutex.h"
#include "vision/concurrent/Thread.h"
#include "vision/database/Database.h"
#include "vision/logging/LogEvent.h"
#include "vision/logging/Logger.h"
#include "vision/util/Listener.h"
#include "vision/util/Singleton.h"
#include "vision/util/Timer.h"

namespace quorva::com::server {

// The camera server: owns the recognition pipeline (camera, analyzer, template database, polygon
// divider), wires it, and serves one configuration client at a time on its message channel. It
// also owns the UDP result sender, the text command server and the test-tool server, and keeps
// config.xml in its working directory.
//
// Threads: the server thread accepts the client and runs every handler; the capture thread
// pushes a Stream per processed frame and sends the UDP datagram; any logging thread pushes
// LogUpdate; the connection tester's thread drives the auto-save; a saver thread writes
// config.xml from copies taken under the server lock; start and stop come from the program. A
// handler reads its whole body before it takes the server lock, and the capture and logging threads
// never take the server lock (the streaming selection has a leaf lock of its own), so a stalled
// client or a slow save never blocks the pipeline.
//
// Lock order: the channel's receive mutex, the server lock, a component's own lock.
class Server : public quorva::util::Singleton<Server>,
               public quorva::util::Listener<quorva::breakup::FrameProcessedEvent>,
               public quorva::util::Listener<quorva::logging::LogEvent>,
               public quorva::util::Listener<quorva::com::ConnectionTester::TickEvent>,
               public quorva::concurrent::Thread {
public:
    // The program's server, with the default ports and the current folder.
    static Server& singleton();

    explicit Server(ServerOptions options = ServerOptions());
    ~Server() override;

    // Claims the configuration port and the UDP sender's local port, loads config.xml, opens the
    // camera, hooks the pipeline and starts the server, text command and test-tool threads. Only
    // the first call does anything. A failure (a port in use, named in the text, the camera, a
    // thread) undoes the start, which then never saves config.xml, and is thrown to the caller.
    void start() override;

    // Stops everything and saves the configuration; the server cannot be started again. Safe
    // from any thread, also from the server thread (ServerShutdown), and more than once.
    void stop();

    // True between start and stop. Not the server thread's Thread::isRunning, which stays true
    // until that thread has left its loop.
    bool isServing() const { return m_running.load(); }
    bool isStopped() const { return m_stopped.load(); }
    bool isConnected() const { return m_channel.isConnected(); }

    quorva::camera::Camera& camera() { return m_camera; }
    quorva::analysis::Analyzer& analyzer() { return m_analyzer; }
    quorva::database::Database& database() { return m_database; }
    quorva::breakup::PolygonDivider& divider() { return m_divider; }
    TelnetServer& telnetServer() { return *m_telnetServer; }
    TirselServer& tirselServer() { return *m_tirselServer; }
    const ServerOptions& options() const { return m_options; }
    ServerConfig getServerConfig() const;
    UDPSenderConfig getUDPSenderConfig() const;

    // The configuration client's streaming selection (bit 0 original image ... bit 3
    // matchings); applied after the next Stream, or at once without a client.
    void setStreaming(std::int32_t flags);
    std::int32_t streamingFlags() const { return m_selection.current(); }

    // Writes config.xml from the components' current values, on the calling thread. True on
    // success.
    bool saveConfig();

    void onEvent(const quorva::breakup::FrameProcessedEvent& event) override;
    void onEvent(const quorva::logging::LogEvent& event) override;
    void onEvent(const quorva::com::ConnectionTester::TickEvent& event) override;

protected:
    void run() override;

private:
    void registerMessages();
    void loadConfig();
    ConfigFile::Settings currentSettings() const;
    ConfigFile::Components componentSections();
    void hookListeners();
    void unhookListeners();
    void acceptClient();
    void disconnect();
    void push(std::unique_ptr<quorva::io::com::Message> message);
    void distribute(const quorva::breakup::FrameProcessedEvent& event);
    void pause(std::int32_t millis);
    // Asks the saver thread for a save (SyncConfig, a disconnect, the auto-save), so that neither
    // the channel nor the ticks wait for a large file to be written.
    void requestSave();
    void saveLoop();
    // Lets the saver thread end after the save it runs or was asked for.
    void finishSaves();
    // Forgets any save asked for and refuses later ones (a start that failed).
    void dropSaves();
    void claimPorts();

    const ServerOptions m_options;
    quorva::logging::Logger& m_logger;

    ClientChannel m_channel;
    UDPSender m_udpSender;
    quorva::camera::Camera m_camera;
    quorva::analysis::Analyzer m_analyzer;
    quorva::database::Database m_database;
    quorva::breakup::PolygonDivider m_divider;
    ServerConfig m_config;
    quorva::util::Timer m_autoSaveTimer;
    ConfigFile m_configFile;

    std::atomic<bool> m_configDirty{false};
    // The camera delivers the original image while this client's or the test tool's selection
    // asks for it.
    OriginalImageDemand m_originalDemand;
    StreamingSelection m_selection;
    std::atomic<bool> m_logStreaming{false};
    mutable quorva::concurrent::Mutex m_lock; // the server lock

    std::unique_ptr<TelnetServer> m_telnetServer;
    std::unique_ptr<TirselServer> m_tirselServer;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_served{false}; // the start completed
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_shutdownRequested{false};
    std::atomic<bool> m_udpOpen{false}; // the UDP socket is set up and may be sent on
    std::atomic<bool> m_udpFailing{false};
    std::mutex m_stopMutex;
    std::mutex m_saverMutex; // the three flags below
    std::condition_variable m_saverWake;
    bool m_saveAsked = false;
    bool m_saverQuit = false;
    std::thread m_saver;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

} // namespace quorva::com::server
