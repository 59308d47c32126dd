#include "vision/logging/Logging.h"

#include <cstdio>

#include "vision/concurrent/Lock.h"

namespace quorva::logging {

using quorva::concurrent::Lock;

const char* levelName(std::int32_t level)
{
    switch (level) {
    case FINE:
        return "FINE";
    case INFO:
        return "INFO";
    case WARNING:
        return "WARNING";
    case FATAL:
        return "FATAL";
    default:
        return "UNKNOWN";
    }
}

Logging& Logging::singleton()
{
    static Logging instance;
    return instance;
}

Logger& Logging::getLogger(const std::string& name)
{
    Lock guard(m_registryMutex);
    for (const auto& logger : m_loggers) {
        if (logger->name() == name) {
            return *logger;
        }
    }
    m_loggers.push_back(
        std::make_unique<Logger>(name, static_cast<std::int32_t>(m_loggers.size()), *this));
    return *m_loggers.back();
}

std::int32_t Logging::loggerCount() const
{
    Lock guard(m_registryMutex);
    return static_cast<std::int32_t>(m_loggers.size());
}

Logger* Logging::loggerAt(std::int32_t index)
{
    Lock guard(m_registryMutex);
    if (index < 0 || index >= static_cast<std::int32_t>(m_loggers.size())) {
        return nullptr;
    }
    return m_loggers[static_cast<std::size_t>(index)].get();
}

LoggingSnapshot Logging::snapshot() const
{
    // The logger list is copied under the registry mutex and each ring under its logger's mutex,
    // one at a time. The registry mutex is never held while a logger's mutex is taken: a LogEvent
    // listener runs under its logger's mutex and may call getLogger, so holding both here could
    // deadlock. Loggers are never removed, so the copied pointers stay valid.
    std::vector<const Logger*> loggers;
    LoggingSnapshot state;
    {
        Lock guard(m_registryMutex);
        state.logToConsole = m_logToConsole.load();
        loggers.reserve(m_loggers.size());
        for (const auto& logger : m_loggers) {
            loggers.push_back(logger.get());
        }
    }
    state.loggers.reserve(loggers.size());
    for (const Logger* logger : loggers) {
        state.loggers.push_back(logger->snapshot());
    }
    return state;
}

void Logging::replaceLoggers(const LoggingSnapshot& state)
{
    std::vector<std::unique_ptr<Logger>> fresh;
    fresh.reserve(state.loggers.size());
    for (const LoggerSnapshot& logger : state.loggers) {
        fresh.push_back(std::make_unique<Logger>(logger.name, logger.index, *this));
        fresh.back()->restore(logger.entries);
    }
    Lock guard(m_registryMutex);
    m_logToConsole.store(state.logToConsole);
    for (auto& logger : m_loggers) {
        m_retired.push_back(std::move(logger));
    }
    m_loggers = std::move(fresh);
}

void Logging::echo(const std::string& loggerName, const LogEntry& entry)
{
    std::lock_guard<std::mutex> guard(m_consoleMutex);
    std::fprintf(stdout, "%s (%s): %s\n", loggerName.c_str(), levelName(entry.level),
                 entry.text.c_str());
    std::fflush(stdout);
}

} // namespace quorva::logging

namespace quorva::util::detail {

void reportListenerTableFull(std::int32_t capacity)
{
    quorva::logging::Logging::singleton()
        .getLogger("Listeners")
        .warning("Listener table full (" + std::to_string(capacity) +
                 " listeners); listener not added.");
}

} // namespace quorva::util::detail
