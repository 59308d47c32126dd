#pragma once

#include <QStringList>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "client/UpdateEvent.h"
#include "client/gui/LogFollower.h"
#include "vision/logging/LogEntry.h"
#include "vision/logging/LogEvent.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::gui {

class NoticePoster;

// What a server log view needs of the protocol client: switching the server's log streaming on
// and off as the view wants it, the mirrored loggers' names, and one mirrored logger followed
// so that every entry is shown exactly once, whether it came with a reload or was pushed later.
//
// listen() passes the client's notices and the mirror's entries through offerUpdate and offerLog
// (any thread, no widget touched) to the view's poster; on the GUI thread the view then calls
// step() and shows what that returns. setServerLogging answers later on the receive thread:
// streaming counts as on once the answer has replaced the mirror, and only then are the
// loggers listed, so the view never lists the mirror of an earlier connection.
//
// Locks: the mirror is read under the client's data lock for a whole listing or reload (the
// receive thread pushes entries and replaces loggers under it), then a logger's lock, then the
// follower's pending mutex. setServerLogging is called holding none of them.
class ServerLogFollower {
public:
    explicit ServerLogFollower(quorva::com::client::Client& client);
    ServerLogFollower(const ServerLogFollower&) = delete;
    ServerLogFollower& operator=(const ServerLogFollower&) = delete;

    // GUI thread: joins the client and its mirror through notices, which posts its bit 0 when
    // the view has something to do. The view detaches the poster before the follower goes.
    void listen(NoticePoster& notices);

    // Listener threads: true when the view should post its update event.
    bool offerUpdate(const quorva::com::client::UpdateEvent& event);
    bool offerLog(const quorva::logging::LogEvent& event);

    struct Step {
        bool connected = false;
        // Streaming has just begun: list loggerNames() afresh and show the first logger.
        bool loggersListed = false;
        // The mirror's loggers were replaced under the shown one: list them again, keeping the
        // chosen index, and reload it.
        bool reloadWanted = false;
    };
    // GUI thread: applies the wanted streaming state while connected (sending ConfigLogging when
    // it changes) and reports what the view has to do; the view lists and reloads first, then
    // takes the pending entries.
    Step step(bool streamingWanted);
    // GUI thread. Entries of the followed logger pushed since the last reload or take, in
    // logging order.
    std::vector<quorva::logging::LogEntry> takePending() { return m_follower.takePending(); }

    // GUI thread. The names of the mirrored loggers in their order, read under the data lock.
    QStringList loggerNames();
    // GUI thread. Follows the mirrored logger at index from now on and returns its ring, oldest
    // first; the mirror stays under the data lock throughout. Nothing (and nothing changes) when
    // the mirror has no logger at index.
    std::optional<std::vector<quorva::logging::LogEntry>> reload(std::int32_t index);

    // GUI thread: streaming off when this follower switched it on (for the view's end).
    void stop();

    bool isStreaming() const { return m_streaming.load(); }
    std::int32_t current() const { return m_follower.current(); }

private:
    quorva::com::client::Client& m_client;
    // Written by the connection listener (off when the connection ends) and the GUI thread.
    std::atomic<bool> m_streaming{false};
    // Streaming was asked for; it counts as on once the answer has replaced the mirror.
    std::atomic<bool> m_awaitingOn{false};
    std::atomic<bool> m_logsReplaced{false};
    std::atomic<bool> m_reloadWanted{false};
    LogFollower m_follower;
};

} // namespace quorva::gui
