#pragma once

#include <QMutex>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "vision/logging/LogEntry.h"
#include "vision/logging/LogEvent.h"
#include "vision/logging/Logger.h"
#include "vision/logging/Logging.h"
#include "vision/logging/LoggingSnapshot.h"

namespace quorva::gui {

// Follows one logger of a registry for a log view: the GUI thread reloads the logger's ring,
// and the logging threads queue a copy of each later entry until the GUI thread takes them.
// Every entry is shown exactly once: either through the reload or as a queued entry, also when
// entries are logged while a reload runs.
//
// Lock order: a logger's lock (held while its entries are offered), then the pending mutex. The
// GUI thread never holds the pending mutex while it takes a logger's lock.
class LogFollower {
public:
    enum class Offer {
        Ignored, // not an entry of the followed logger
        Queued,  // an entry was queued; the view should take the pending entries
        Stale,   // an entry of another logger object under the followed index (the registry's
                 // loggers were replaced): the view should reload
    };

    LogFollower() = default;
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;

    // GUI thread. Follows the registry's logger at `index` from now on and returns its stored
    // entries, oldest first; queued entries of the earlier logger are dropped. An index
    // without a logger follows nothing (but remembers the index) and gives no entries.
    std::vector<quorva::logging::LogEntry> reload(quorva::logging::Logging& registry,
                                                  std::int32_t index);

    // Listener thread, while the event's logger lock is held (as the registry publishes).
    Offer offer(const quorva::logging::LogEvent& event);

    // GUI thread. The queued entries in logging order; the queue is empty afterwards.
    std::vector<quorva::logging::LogEntry> takePending();

    // The index of the followed logger.
    std::int32_t current() const;

private:
    mutable QMutex m_mutex; // the pending mutex: everything below except m_baseWanted
    std::vector<quorva::logging::LogEntry> m_pending;
    quorva::logging::Logging* m_registry = nullptr;
    const quorva::logging::Logger* m_logger = nullptr;
    std::int32_t m_index = 0;
    // Between the start of a reload and its end: the reload's own copy of the ring may miss
    // entries logged after it, so the first entry offered in that time copies the ring itself,
    // under its logger's lock, and that copy becomes the reload's content.
    bool m_awaitingBase = false;
    std::optional<quorva::logging::LoggerSnapshot> m_base;
    std::atomic<const quorva::logging::Logger*> m_baseWanted{nullptr};
};

} // namespace quorva::gui
