#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "client/FrameData.h"
#include "client/RequestSender.h"
#include "client/UpdateEvent.h"
#include "vision/analysis/AnalyzerConfig.h"
#include "vision/analysis/Frame.h"
#include "vision/breakup/BreakupConfig.h"
#include "vision/camera/CameraConfig.h"
#include "vision/com/ConnectionTester.h"
#include "vision/concurrent/Mutex.h"
#include "vision/concurrent/Thread.h"
#include "vision/database/Comparator.h"
#include "vision/database/Database.h"
#include "vision/database/DatabaseConfig.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"
#include "vision/io/com/Com.h"
#include "vision/io/com/Message.h"
#include "vision/logging/Logging.h"
#include "vision/logging/LoggingSnapshot.h"
#include "vision/util/Listener.h"
#include "vision/util/Observable.h"

namespace quorva::logging {
class Logger;
}

namespace quorva::io::serialization {
class XmlReader;
class XmlWriter;
} // namespace quorva::io::serialization

namespace quorva::com::client {

// The client end of a camera server's message channel, in one of two modes.
//
// Configuration mode (the configuration client, port 7453): connect checks the server's version,
// fetches the camera, analyzer, database and divider configurations into local copies, and
// notifies kinds 0, 4, 5, 3, 8. Test-tool mode (port 7454): connect checks the version and
// notifies kind 0 only; nothing is fetched (that channel answers none of the Get requests), and
// the client sends test images (setCameraSource) and asks whether they are in use
// (requestImageOverridden). In both modes the receive thread reads everything the server sends
// into the copies and into the latest images, frame and matchings, the connection is kept alive
// through the connection tester, and listeners hear of every change.
//
// Threads: connect runs on a worker thread of the program; the setters, senders and disconnect
// on the GUI thread; the receive thread reads; the client's two sending threads (RequestSender)
// do every socket write after connect and wait for answers; the receive, sending and tester
// threads disconnect on failures.
// Locks: nothing waits on the network while holding dataLock. The receive thread holds the
// channel's receive lock, reads each message body without dataLock and takes dataLock only to
// commit the finished record (and to notify inside it). The setters and senders build the
// message bytes in memory (under dataLock where they read the copies) and post them to the
// sender thread: they return at once, also when the server has stopped reading. Answers are
// waited for on the sending side (later requests without answer leave meanwhile); a request is
// dropped when its connection has ended before it left, and an answer wait ends at once with
// the channel's failure when the connection fails, or after its time-out.
// A failed send is logged FATAL "Error sending request. " + reason and disconnects; the reason
// (of any failure that ended the connection, or of a failed connect) stays in lastFailure() for
// the GUI to show when it hears kind 0.
//
// Notices (UpdateEvent kinds) and where they arrive; a listener never touches a widget itself,
// it posts to the GUI thread, which re-reads the client (frameData() for the live data):
//   kind 0 ConnectionChanged: after a connect, on the connecting thread, without dataLock; after
//     a disconnect of a connected client, on the disconnecting thread, without dataLock unless
//     the caller holds it: the GUI thread, the receive thread (receive failure), a sending
//     thread (failed send, answer time-out) or the tester's thread.
//   kind 2 NewData: on the receive thread inside dataLock (a Stream), or on the calling thread
//     inside dataLock (showRecordedFrame).
//   kinds 3-8 (database, camera, analyzer, database configuration, comparator, divider): from
//     the setters and readConfiguration/writeConfiguration on the calling thread inside
//     dataLock; after a configuration-mode connect on the connecting thread without dataLock.
//   kind 9 ServerLogsReplaced: the answer to setServerLogging has replaced the server-log
//     mirror's loggers; on the receive thread inside dataLock.
//   The server-log mirror's LogEvent: on the receive thread inside dataLock and the mirrored
//     logger's lock.
class Client : public quorva::util::Observable<UpdateEvent>,
               private quorva::concurrent::Thread,
               private quorva::util::Listener<quorva::com::ConnectionTester::TickEvent> {
public:
    static constexpr std::uint16_t DefaultPort = 7453;
    static constexpr std::uint16_t TestToolPort = 7454;
    static constexpr std::int32_t Disconnected = 0;
    static constexpr std::int32_t Connecting = 1;
    static constexpr std::int32_t Connected = 2;

    // Bounds on waiting for a server, in milliseconds: establishing the TCP connection, the
    // hello record, each socket send (a server that stopped reading ends the connection after
    // it instead of holding the sender thread for ever), and the rest of a message once its
    // first byte has come (a server that stops half-way through a message ends the connection
    // after it; the server holds its own peers to the same deadline). An idle server may stay
    // silent as long as it likes.
    struct Timeouts {
        std::int32_t connectMillis = 5000;
        std::int32_t helloMillis = 5000;
        std::int32_t sendMillis = 5000;
        std::int32_t bodyMillis = quorva::io::com::Com::BodyTimeoutMillis;
    };

    enum class Mode { Configuration, TestTool };

    // Logger "Client" of the process-wide registry; the receive prototypes are registered (in
    // test-tool mode GetCamImgOverridden too). The keep-alive hangs on `tester` (the
    // process-wide one when null) from the first connect on. No thread starts before use.
    explicit Client(quorva::com::ConnectionTester* tester = nullptr);
    explicit Client(Mode mode, quorva::com::ConnectionTester* tester = nullptr);
    // Disconnects and joins the receive thread.
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Connects to the host (a dotted IPv4 address or a host name) at the port (the mode's own
    // port when none is given) within the connect time-out, reads the hello record, checks the
    // version and starts the receive thread; in configuration mode it then fetches the four
    // configurations. A disconnect() from another thread ends it at once. Every failure is a
    // ClientException after a disconnect; called from the receive thread it throws
    // quorva::Exception "Current thread cannot join itself.".
    void connect(const char* host);
    void connect(const char* host, std::uint16_t port);
    // Ends the connection: state 0, keep-alive off, kind 0 when it was connected, socket shut
    // down (the receive thread then ends by itself). Never throws; nothing when disconnected.
    void disconnect();
    // Builds the message's bytes now and posts them to the sender thread; returns at once.
    // Nothing is sent when not connected. A failure is logged FATAL and disconnects (then
    // lastFailure() holds its text); nothing is thrown.
    void sendRequest(std::unique_ptr<quorva::io::com::Message> message);
    // The text of the failure that ended the last connection or connect; empty after a
    // connect began and while nothing failed.
    std::string lastFailure() const;

    // Set before a connect, on the thread that connects or while no connect runs.
    void setTimeouts(const Timeouts& timeouts) { m_timeouts = timeouts; }
    const Timeouts& timeouts() const { return m_timeouts; }

    // Setters: under dataLock store the record, post it while connected and notify its kind
    // (also when disconnected). They return at once and never throw.
    void setCameraConfig(const quorva::camera::CameraConfig& config);
    void setAnalyzerConfig(const quorva::analysis::AnalyzerConfig& config);
    void setBreakupConfig(const quorva::breakup::BreakupConfig& config);
    void setDatabase(const quorva::database::Database& source);
    void setDatabaseConfig(const quorva::database::DatabaseConfig& config);
    void setDatabaseComparator(const quorva::database::Comparator& parameters);

    // ServerShutdown while connected, under dataLock.
    void shutdownServer();
    // ConfigStreaming with bits 0-3 of mask while connected; the mask is not stored.
    void setStreamingConfig(std::int32_t mask);
    // The four configuration copies to the server (camera, analyzer, database, divider).
    void sendConfiguration();
    // SetSystemTime while connected, then FINE "Sent system time to Quorva Server.".
    void sendSystemTime();
    // ConfigLogging while connected; returns at once. The answer replaces the mirror's content
    // on the receive thread, which then notifies ServerLogsReplaced; a failed exchange ends the
    // connection. The mirror takes LogUpdate only from the request for on until the answer to
    // the next request for off: lines the server sends otherwise are dropped, counted, and
    // reported in the client's log (once when the first comes, with their number when the
    // connection ends).
    void setServerLogging(bool on);
    // Shows a stored record instead of the live data: deep copies under dataLock, mask 15,
    // kind 2. Live Stream parts are dropped until showingRecordedFrame is cleared.
    void showRecordedFrame(const quorva::image::Image& original,
                           const quorva::image::Image& binarized,
                           const quorva::analysis::Frame& recordedFrame,
                           const quorva::database::Matchings& recordedMatchings);
    // Test-tool mode: while connected, the server's camera analyses this image instead of its
    // own (one Stream follows per image). The image is shared, not copied, and must not change
    // afterwards. Nothing when not connected or for a null image; a failed send disconnects.
    void setCameraSource(std::shared_ptr<const quorva::image::Image> image);
    // Test-tool mode: while connected, gives the camera its own image source back.
    void unsetCameraSource();
    // Test-tool mode: asks whether the camera's image source is overridden, after every request
    // posted before, and waits for the answer (bounded by the send and answer time-outs, and
    // ended at once by a failing connection; call it off the GUI thread), which is stored in
    // imageOverridden. Returns imageOverridden: the last answer when not connected or when the
    // exchange failed.
    bool requestImageOverridden();

    // Copies of the live (or recorded) frame data, taken together under dataLock. Views paint
    // these instead of reading the members, so they never hold dataLock while painting.
    FrameData frameData();

    // Kind 2 to every listener on the calling thread.
    void notifyNewData();
    void notify(std::int32_t kind);

    // Copies taken under dataLock (and the database's configuration lock).
    quorva::camera::CameraConfig cameraConfig();
    quorva::analysis::AnalyzerConfig analyzerConfig();
    quorva::breakup::BreakupConfig breakupConfig();
    quorva::database::DatabaseConfig databaseConfig();
    // The mirror of the server's loggers. Its object lives as long as the client; read its
    // loggers under dataLock (a ConfigLogging answer replaces them), or use serverLogSnapshot.
    quorva::logging::Logging& serverLogs() { return serverLogMirror; }
    quorva::logging::LoggingSnapshot serverLogSnapshot();

    // Bounds of the server-log mirror, like those of the server's own log window: at most
    // MaxMirroredLoggers loggers of 512 entries each (about the window's 10000 lines), every
    // text cut to MaxMirroredTextLength bytes (the window's line length). Lines of loggers
    // beyond the bound are dropped, with one warning a connection.
    static constexpr std::int32_t MaxMirroredLoggers = 20;
    static constexpr std::size_t MaxMirroredTextLength = 1024;

    // For the receive thread's readers of LogUpdate and ConfigLogging answers. True while a
    // LogUpdate is wanted (see setServerLogging).
    bool takesServerLogs() const;
    // A LogUpdate came while none is wanted: counted, and the first of a connection logged.
    void dropUnaskedServerLog();
    // A LogUpdate or logger of the logging state beyond MaxMirroredLoggers.
    void dropUnmirroredLogger();
    // A ConfigLogging answer has been applied.
    void serverLoggingAnswered();
    // Unasked LogUpdates dropped on the current (or last) connection.
    std::int64_t unaskedServerLogs() const { return m_unaskedServerLogs.load(); }

    // The four configuration sections "Camera", "Analyzer", "Database", "PolygonDivider" as XML
    // (reader or writer standing inside the element that holds them). Reading fills temporaries
    // and commits all four only when the whole document part was read, then notifies kinds
    // 4, 5, 3, 8; a failure throws SerializationException and leaves the copies unchanged.
    void readConfiguration(quorva::io::serialization::XmlReader& reader);
    void writeConfiguration(quorva::io::serialization::XmlWriter& writer);
    // The same four sections under dataLock without notifying anyone: a copy of the
    // configuration to compare or restore later.
    void writeSections(quorva::io::serialization::XmlWriter& writer);

    std::int32_t state() const { return connectionState.load(); }
    Mode mode() const { return m_mode; }

    // Members read directly by the programs; those marked so are read under dataLock.
    quorva::io::com::Com channel{false};
    std::atomic<std::int32_t> connectionState{Disconnected};
    std::atomic<std::int32_t> showingRecordedFrame{0};
    quorva::camera::CameraConfig cameraConfiguration;       // dataLock
    quorva::analysis::AnalyzerConfig analyzerConfiguration; // dataLock
    quorva::breakup::BreakupConfig breakupConfiguration;    // dataLock
    quorva::database::Database database;                    // dataLock and its own locks
    quorva::image::Image originalImage;                     // dataLock
    quorva::image::Image binarizedImage;                    // dataLock
    quorva::analysis::Frame frame;                          // dataLock
    quorva::database::Matchings matchings;                  // dataLock
    std::int32_t streamingMask = 0;                         // dataLock
    std::atomic<std::int32_t> imageWidth{0};
    std::atomic<std::int32_t> imageHeight{0};
    // Test-tool mode: the last answer of GetCamImgOverridden.
    std::atomic<bool> imageOverridden{false};
    quorva::logging::Logging serverLogMirror;
    quorva::concurrent::Mutex dataLock;

protected:
    // Receive loop.
    void run() override;
    // Keep-alive tick: TestConnection while connected.
    void onEvent(const quorva::com::ConnectionTester::TickEvent& event) override;

private:
    std::shared_ptr<RequestSender::Ticket> post(std::unique_ptr<quorva::io::com::Message> message);
    void sendFailed(std::uint64_t generation, const std::string& reason);
    void setLastFailure(const std::string& reason);
    // Kinds 4, 5, 3, 8: the four configuration copies changed.
    void notifyConfiguration();
    void openConnection(const char* host, std::uint16_t port);
    void readHello(std::int32_t (&values)[6]);
    void registerKeepAlive();
    void unregisterKeepAlive();
    quorva::com::ConnectionTester& tester();

    const Mode m_mode;
    quorva::logging::Logger& m_logger;
    quorva::com::ConnectionTester* m_tester;
    Timeouts m_timeouts;
    std::mutex m_keepAliveMutex;
    bool m_keepAliveRegistered = false;
    std::atomic<bool> m_testerUsed{false};
    // One connect at a time; the receive thread never takes it.
    std::mutex m_connectMutex;
    // Counts connects and disconnects: a request posted for one connection never leaves on
    // another.
    std::atomic<std::uint64_t> m_generation{0};
    mutable std::mutex m_failureMutex;
    std::string m_lastFailure;
    // Server logging: the last request asked for on; requests still unanswered (an answer to a
    // request for off may be preceded by lines the server sent before it took the off).
    std::atomic<bool> m_serverLoggingOn{false};
    std::atomic<std::int32_t> m_loggingExchanges{0};
    std::atomic<std::int64_t> m_unaskedServerLogs{0};
    std::atomic<bool> m_unmirroredReported{false};
    // Last member: destroyed first, its thread ends before anything it uses goes.
    std::unique_ptr<RequestSender> m_sender;
};

} // namespace quorva::com::client
