#include "client/gui/LogFollower.h"

#include <QMutexLocker>

#include <utility>

namespace quorva::gui {

std::vector<quorva::logging::LogEntry> LogFollower::reload(quorva::logging::Logging& registry,
                                                           std::int32_t index)
{
    const quorva::logging::Logger* logger = registry.loggerAt(index);
    {
        QMutexLocker lock(&m_mutex);
        m_registry = &registry;
        m_logger = logger;
        m_index = index;
        m_pending.clear();
        m_base.reset();
        m_awaitingBase = logger != nullptr;
        m_baseWanted.store(logger);
    }
    if (logger == nullptr) {
        return {};
    }
    // Taken without the pending mutex (a logger's lock is never taken under it).
    quorva::logging::LoggerSnapshot copy = logger->snapshot();
    {
        QMutexLocker lock(&m_mutex);
        m_baseWanted.store(nullptr);
        if (!m_awaitingBase && m_base) {
            // An entry arrived after the reload began and copied the ring at that moment; the
            // queued entries continue from that copy.
            copy = std::move(*m_base);
            m_base.reset();
        }
        m_awaitingBase = false;
    }
    return std::move(copy.entries);
}

LogFollower::Offer LogFollower::offer(const quorva::logging::LogEvent& event)
{
    if (event.entry == nullptr || event.loggerName == nullptr) {
        return Offer::Ignored;
    }
    // The event's logger lock is held by this thread, so copying the ring here is re-entrant
    // and sees exactly the entries up to and including this one.
    std::optional<quorva::logging::LoggerSnapshot> copy;
    const quorva::logging::Logger* wanted = m_baseWanted.load();
    if (wanted != nullptr && event.loggerName == &wanted->name()) {
        copy = wanted->snapshot();
    }
    QMutexLocker lock(&m_mutex);
    if (event.source != m_registry) {
        return Offer::Ignored;
    }
    if (m_logger == nullptr || event.loggerName != &m_logger->name()) {
        return event.loggerIndex == m_index ? Offer::Stale : Offer::Ignored;
    }
    if (m_awaitingBase) {
        if (copy && wanted == m_logger) {
            m_base = std::move(copy);
            m_awaitingBase = false;
            m_pending.clear();
        }
        // Without a copy of its own, this entry was stored before the reload's copy is taken
        // (that copy waits for the logger lock held here), so the reload shows it.
        return Offer::Ignored;
    }
    m_pending.push_back(*event.entry);
    return Offer::Queued;
}

std::vector<quorva::logging::LogEntry> LogFollower::takePending()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_pending, {});
}

std::int32_t LogFollower::current() const
{
    QMutexLocker lock(&m_mutex);
    return m_index;
}

} // namespace quorva::gui
