#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vision/concurrent/Mutex.h"
#include "vision/logging/LogEntry.h"
#include "vision/logging/LoggingSnapshot.h"

namespace quorva::logging {

class Logging;

// One named logger keeping its last 512 entries in a ring. The write index names the slot that
// the next entry replaces.
class Logger {
public:
    static constexpr std::int32_t RingSize = 512;

    Logger(std::string name, std::int32_t index, Logging& registry);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Stores the entry (replacing the oldest when the ring is full; a text longer than
    // LogText::EntryLength is cut), echoes it when console echo is on and publishes a LogEvent,
    // all under this logger's mutex. Null is ignored.
    void log(std::unique_ptr<LogEntry> entry);
    void log(std::int32_t level, std::string text);

    void fine(std::string text) { log(FINE, std::move(text)); }
    void info(std::string text) { log(INFO, std::move(text)); }
    void warning(std::string text) { log(WARNING, std::move(text)); }
    void fatal(std::string text) { log(FATAL, std::move(text)); }

    const std::string& name() const { return m_name; }
    std::int32_t index() const { return m_index; }

    // Copies the ring, oldest entry first, under the logger's mutex.
    LoggerSnapshot snapshot() const;
    std::int32_t writeIndex() const;

    // A copy of the i-th entry counted from the oldest, under the logger's mutex: the slot
    // (write index + i) mod 512 once the ring has wrapped, slot i before. Null when that slot
    // holds no entry (i outside the stored entries).
    std::unique_ptr<LogEntry> entryAt(std::int32_t i) const;

    // Number of stored entries: 512 once the ring has wrapped, the write index before.
    std::int32_t entryCount() const;

    // Replaces the ring by the entries, oldest first, without echo or LogEvent (a copy of
    // another process's logger). Only the newest 512 are kept; the write index becomes the
    // number kept modulo 512.
    void restore(const std::vector<LogEntry>& entries);

    // Empties the ring under the logger's mutex: every slot is freed and the next entry goes
    // to slot 0. Safe while other threads log or read entries.
    void clear();

private:
    mutable quorva::concurrent::Mutex m_mutex;
    std::string m_name;
    std::int32_t m_index;
    Logging& m_registry;
    std::array<std::unique_ptr<LogEntry>, RingSize> m_ring;
    std::int32_t m_writeIndex = 0;
};

} // namespace quorva::logging
