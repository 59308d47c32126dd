#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kelm::test {

// Counts connection-closed callbacks, which may run on the keep-alive thread.
class ClosedCounter {
public:
    std::function<void()> callback()
    {
        return [this] {
            std::lock_guard lock(m_mutex);
            ++m_count;
            m_changed.notify_all();
        };
    }
    // Waits up to 20 s until at least n callbacks have come.
    bool waitFor(int n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_count >= n; });
    }
    int count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

} // namespace kelm::test
