/*
 * Collects log events in a list that a test can search while other threads are still logging. The
 * object registers itself with the global log registry when it is built and leaves it when
 * destroyed, so entries logged before its construction are missing. Events arrive through onEvent,
 * which appends under the mutex and then wakes waitFor; the queries take the same mutex.
 */
#pragma once

// Records the entries of the log registry while it lives (for the servers' tests).

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vision/logging/LogEvent.h"
#include "vision/logging/Logging.h"
#include "vision/util/Listener.h"

namespace quorva::test {

class LogRecorder : public quorva::util::Listener<quorva::logging::LogEvent> {
public:
    struct Entry {
        std::string logger;
        std::int32_t level;
        std::string text;
    };

    // The members are already constructed when this body runs, so an event may arrive at once.
    LogRecorder() { quorva::logging::Logging::singleton().addListener(this); }
    // Deregistering comes before the members are destroyed; an event delivered later would lock a
    // mutex that no longer exists.
    ~LogRecorder() override { quorva::logging::Logging::singleton().removeListenerAndWait(this); }

    void onEvent(const quorva::logging::LogEvent& event) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // The entry owns its strings, so it stays valid after the event is gone.
            m_entries.push_back({*event.loggerName, event.entry->level, event.entry->text});
        }
        // Notifies after the lock is released, so a woken waiter does not run straight into a held
        // mutex.
        m_changed.notify_all();
    }

    // Returns a copy, which the caller can walk without the lock while new entries come in.
    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_entries;
    }

    std::vector<std::string> texts(const std::string& logger) const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<std::string> texts;
        for (const Entry& e : m_entries) {
            if (e.logger == logger) {
                texts.push_back(e.text);
            }
        }
        return texts;
    }

    bool contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.text.find(text) != std::string::npos; });
    }

    // Waits until an entry containing text is logged.
    bool waitFor(const std::string& text,
                 std::chrono::milliseconds deadline = std::chrono::milliseconds(10000)) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before the first wait, so an entry that is already recorded
        // returns true at once; false means the deadline passed without a match.
        return m_changed.wait_for(lock, deadline, [&] {
            return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
                return e.text.find(text) != std::string::npos;
            });
        });
    }

    // Number of entries containing text.
    std::size_t count(const std::string& text) const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return static_cast<std::size_t>(
            std::count_if(m_entries.begin(), m_entries.end(),
                          [&](const Entry& e) { return e.text.find(text) != std::string::npos; }));
    }

    // Later queries see only what is logged from here on, which lets a test wait for a repeated
    // message.
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_entries.clear();
    }

private:
    // Mutable because the const queries have to lock it.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

} // namespace quorva::test
