#include "client/gui/ServerLogFollower.h"

#include "client/Client.h"
#include "client/gui/NoticePoster.h"
#include "vision/concurrent/Lock.h"
#include "vision/logging/Logger.h"
#include "vision/logging/Logging.h"

namespace quorva::gui {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;
using quorva::concurrent::Lock;

ServerLogFollower::ServerLogFollower(Client& client) : m_client(client) {}

void ServerLogFollower::listen(NoticePoster& notices)
{
    notices.listen<UpdateEvent>(
        m_client, [this](const UpdateEvent& event) { return offerUpdate(event) ? 0 : -1; });
    // The mirror object lives as long as the client; only its loggers change.
    notices.listen<quorva::logging::LogEvent>(
        m_client.serverLogs(),
        [this](const quorva::logging::LogEvent& event) { return offerLog(event) ? 0 : -1; });
}

bool ServerLogFollower::offerUpdate(const UpdateEvent& event)
{
    if (event.kind == UpdateEvent::ServerLogsReplaced) {
        m_logsReplaced.store(true);
        return true;
    }
    if (event.kind != UpdateEvent::ConnectionChanged) {
        return false;
    }
    if (m_client.state() != Client::Connected) {
        // The server ends its streaming with the connection.
        m_streaming.store(false);
        m_awaitingOn.store(false);
    }
    return true;
}

bool ServerLogFollower::offerLog(const quorva::logging::LogEvent& event)
{
    switch (m_follower.offer(event)) {
    case LogFollower::Offer::Queued:
        return true;
    case LogFollower::Offer::Stale:
        m_reloadWanted.store(true);
        return true;
    case LogFollower::Offer::Ignored:
        break;
    }
    return false;
}

ServerLogFollower::Step ServerLogFollower::step(bool streamingWanted)
{
    Step result;
    result.connected = m_client.state() == Client::Connected;
    const bool replaced = m_logsReplaced.exchange(false);
    if (!result.connected) {
        m_streaming.store(false);
        m_awaitingOn.store(false);
    } else if (streamingWanted && !m_streaming.load() && !m_awaitingOn.load()) {
        // The client returns at once; the answer fills the mirror and is noticed here.
        m_awaitingOn.store(true);
        m_client.setServerLogging(true);
    } else if (!streamingWanted && (m_streaming.load() || m_awaitingOn.load())) {
        m_client.setServerLogging(false);
        m_streaming.store(false);
        m_awaitingOn.store(false);
    }
    if (replaced && m_awaitingOn.exchange(false)) {
        m_streaming.store(true);
        result.loggersListed = true;
    }
    result.reloadWanted = m_reloadWanted.exchange(false) && !result.loggersListed;
    return result;
}

QStringList ServerLogFollower::loggerNames()
{
    QStringList names;
    Lock lock(m_client.dataLock);
    quorva::logging::Logging& mirror = m_client.serverLogs();
    const std::int32_t count = mirror.loggerCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const quorva::logging::Logger* logger = mirror.loggerAt(i);
        names.push_back(logger != nullptr ? QString::fromStdString(logger->name()) : QString());
    }
    return names;
}

std::optional<std::vector<quorva::logging::LogEntry>> ServerLogFollower::reload(std::int32_t index)
{
    // The whole reload under the data lock: the receive thread logs every pushed entry into the
    // mirror under it, so no entry lands between the copy of the ring and the start of queueing,
    // and no ConfigLogging answer replaces the loggers half-way.
    Lock lock(m_client.dataLock);
    quorva::logging::Logging& mirror = m_client.serverLogs();
    if (index < 0 || index >= mirror.loggerCount()) {
        return std::nullopt;
    }
    m_reloadWanted.store(false);
    return m_follower.reload(mirror, index);
}

void ServerLogFollower::stop()
{
    if (m_streaming.load() || m_awaitingOn.load()) {
        m_client.setServerLogging(false);
    }
    m_streaming.store(false);
    m_awaitingOn.store(false);
}

} // namespace quorva::gui
