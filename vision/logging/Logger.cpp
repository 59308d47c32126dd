/*
 * Keeps each logger's recent entries in a ring of owned pointers and passes new ones on to the
 * registry. An entry is cut to size, stored, echoed and then published, with the logger's mutex
 * held from the store to the last listener. Slots fill in order from 0, so a non-null slot at the
 * write index means the ring has wrapped; the readers rely on this to find the oldest entry, and
 * restore and clear preserve it.
 */
#include "vision/logging/Logger.h"

#include <algorithm>

#include "vision/concurrent/Lock.h"
#include "vision/logging/LogText.h"
#include "vision/logging/Logging.h"

namespace quorva::logging {

using quorva::concurrent::Lock;

namespace {
// A LogEvent listener that logs publishes again from inside its own call. Past this depth on one
// thread (across all loggers) entries are stored and echoed but not published, so a logging
// listener cannot recurse without end.
constexpr std::int32_t MaxPublishDepth = 4;
thread_local std::int32_t t_publishDepth = 0;
} // namespace

Logger::Logger(std::string name, std::int32_t index, Logging& registry)
    : m_name(std::move(name)), m_index(index), m_registry(registry)
{
}

void Logger::log(std::int32_t level, std::string text)
{
    log(std::make_unique<LogEntry>(std::move(text), level));
}

void Logger::log(std::unique_ptr<LogEntry> entry)
{
    if (!entry) {
        return;
    }
    // Cutting happens before the lock, so the copy does not hold up other threads. The result can
    // exceed EntryLength by the suffix that cut appends.
    if (entry->text.size() > LogText::EntryLength) {
        entry->text = LogText::cut(entry->text, LogText::EntryLength);
    }
    Lock guard(m_mutex);
    auto& slot = m_ring[static_cast<std::size_t>(m_writeIndex)];
    slot = std::move(entry);
    // The parameter is null after the move, so echo and event must refer to the entry through its
    // slot.
    const LogEntry& stored = *slot;
    m_writeIndex = (m_writeIndex + 1) % RingSize;

    if (m_registry.logToConsole()) {
        m_registry.echo(m_name, stored);
    }
    if (t_publishDepth >= MaxPublishDepth) {
        return;
    }
    ++t_publishDepth;
    // The destructor lowers the depth even when a listener throws; otherwise this thread would
    // eventually stop publishing.
    struct DepthGuard {
        ~DepthGuard() { --t_publishDepth; }
    } depthGuard;
    LogEvent event;
    event.source = &m_registry;
    event.loggerName = &m_name;
    event.loggerIndex = m_index;
    event.entry = &stored;
    m_registry.notifyListeners(event);
}

LoggerSnapshot Logger::snapshot() const
{
    LoggerSnapshot copy;
    copy.name = m_name;
    copy.index = m_index;
    Lock guard(m_mutex);
    // After 513 entries the write index is 1: slot 1 holds the oldest entry and slot 0 the newest,
    // so the copy starts at the write index and wraps.
    const bool full = m_ring[static_cast<std::size_t>(m_writeIndex)] != nullptr;
    if (full) {
        copy.entries.reserve(RingSize);
        for (std::int32_t i = 0; i < RingSize; ++i) {
            copy.entries.push_back(
                *m_ring[static_cast<std::size_t>((m_writeIndex + i) % RingSize)]);
        }
    } else {
        copy.entries.reserve(static_cast<std::size_t>(m_writeIndex));
        for (std::int32_t i = 0; i < m_writeIndex; ++i) {
            copy.entries.push_back(*m_ring[static_cast<std::size_t>(i)]);
        }
    }
    return copy;
}

std::int32_t Logger::writeIndex() const
{
    Lock guard(m_mutex);
    return m_writeIndex;
}

std::unique_ptr<LogEntry> Logger::entryAt(std::int32_t i) const
{
    if (i < 0 || i >= RingSize) {
        return nullptr;
    }
    Lock guard(m_mutex);
    const bool full = m_ring[static_cast<std::size_t>(m_writeIndex)] != nullptr;
    const std::int32_t slot = full ? (m_writeIndex + i) % RingSize : i;
    const auto& entry = m_ring[static_cast<std::size_t>(slot)];
    return entry ? std::make_unique<LogEntry>(*entry) : nullptr;
}

std::int32_t Logger::entryCount() const
{
    Lock guard(m_mutex);
    return m_ring[static_cast<std::size_t>(m_writeIndex)] != nullptr ? RingSize : m_writeIndex;
}

void Logger::restore(const std::vector<LogEntry>& entries)
{
    const std::size_t kept = std::min(entries.size(), static_cast<std::size_t>(RingSize));
    // Skips the oldest surplus: 600 entries give kept 512 and first 88.
    const std::size_t first = entries.size() - kept;
    Lock guard(m_mutex);
    // A leftover entry at the new write index would make a partly filled ring look full, and
    // snapshot would then dereference empty slots.
    for (auto& slot : m_ring) {
        slot.reset();
    }
    for (std::size_t i = 0; i < kept; ++i) {
        m_ring[i] = std::make_unique<LogEntry>(entries[first + i]);
    }
    // 512 kept entries give index 0, whose filled slot marks the ring as full; 10 give index 10,
    // an empty slot.
    m_writeIndex = static_cast<std::int32_t>(kept % static_cast<std::size_t>(RingSize));
}

void Logger::clear()
{
    Lock guard(m_mutex);
    for (auto& slot : m_ring) {
        slot.reset();
    }
    m_writeIndex = 0;
}

} // namespace quorva::logging
