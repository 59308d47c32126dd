#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vision/concurrent/Mutex.h"
#include "vision/logging/LogEvent.h"
#include "vision/logging/Logger.h"
#include "vision/logging/LoggingSnapshot.h"
#include "vision/util/Observable.h"

namespace quorva::logging {

// The process-wide registry of loggers, the LogEvent source and the console echo switch.
class Logging : public quorva::util::Observable<LogEvent> {
public:
    static Logging& singleton();

    // A registry of its own, apart from the process-wide one: no loggers, console echo on (the
    // clients keep their mirror of a server's loggers in one).
    Logging() = default;
    ~Logging() override = default;

    // The logger of that name (exact, case-sensitive), created with the next index when new.
    Logger& getLogger(const std::string& name);

    bool logToConsole() const { return m_logToConsole.load(); }
    void setLogToConsole(bool on) { m_logToConsole.store(on); }

    std::int32_t loggerCount() const;
    // The logger at a registry index, or null.
    Logger* loggerAt(std::int32_t index);

    // Copies the echo flag and every logger's ring, oldest entry first. The registry mutex and a
    // logger's mutex are never held together; callers send the copy without any logging lock.
    LoggingSnapshot snapshot() const;

    // Writes one echo line: name, " (", level name, "): ", text. Serialised by the console mutex.
    void echo(const std::string& loggerName, const LogEntry& entry);

    // Replaces every logger by those of the state (name, index, entries oldest first) and takes
    // its echo flag, under the registry mutex; nothing is echoed or published. The replaced
    // loggers stay alive, unlisted, until the registry is destroyed, so a reference that a
    // reader still holds never dangles.
    void replaceLoggers(const LoggingSnapshot& state);

    Logging(const Logging&) = delete;
    Logging& operator=(const Logging&) = delete;

private:
    std::atomic<bool> m_logToConsole{true};
    mutable quorva::concurrent::Mutex m_registryMutex;
    std::vector<std::unique_ptr<Logger>> m_loggers;
    std::vector<std::unique_ptr<Logger>> m_retired; // replaced by replaceLoggers
    std::mutex m_consoleMutex;
};

} // namespace quorva::logging
