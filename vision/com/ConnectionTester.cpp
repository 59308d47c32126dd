/*
 * Runs a tick loop on its own thread, calling the listeners with the mutex released and then
 * sleeping for the period. The mutex guards the two flags and the tick counter. One condition
 * variable wakes both the sleeping loop on stop() and the callers of waitForTickToEnd() after a
 * tick.
 */
#include "vision/com/ConnectionTester.h"

#include <cstdio>
#include <exception>

namespace quorva::com {

ConnectionTester& ConnectionTester::singleton()
{
    static ConnectionTester tester;
    return tester;
}

ConnectionTester::ConnectionTester(std::chrono::milliseconds period) : m_period(period)
{
    start();
}

ConnectionTester::~ConnectionTester()
{
    stop();
}

void ConnectionTester::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared under the mutex, so the loop cannot miss the wake-up between checking the flag
        // and going to sleep.
        m_running = false;
    }
    m_wake.notify_all();
    if (!isCurrentThread()) {
        join();
    }
}

void ConnectionTester::waitForTickToEnd()
{
    if (isCurrentThread()) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::int64_t started = m_ticks;
    // The changed count releases a waiter that gets the mutex only after the next tick has begun.
    m_wake.wait(lock, [this, started] { return !m_inTick || m_ticks != started; });
}

std::int64_t ConnectionTester::tickCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ticks;
}

void ConnectionTester::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        m_inTick = true;
        lock.unlock();
        try {
            notifyListeners(TickEvent{this});
        } catch (const std::exception& e) {
            // One failing listener must not stop the clock of every other one.
            std::fprintf(stderr, "Error: Connection tester listener failed: %s\n", e.what());
        }
        lock.lock();
        m_inTick = false;
        ++m_ticks;
        m_wake.notify_all();
        m_wake.wait_for(lock, m_period, [this] { return !m_running; });
    }
}

} // namespace quorva::com
