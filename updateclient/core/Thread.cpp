/*
 * Runs a subclass's run() on a thread that can be stopped and started again. Two flags under one
 * mutex carry the state: m_running says the body may go on, m_started that it has not ended yet.
 * stop() clears the first and waits for entry() to clear the second.
 */
#include "updateclient/core/Thread.h"

#include <exception>
#include <iostream>

namespace kelm::core {

Thread::Thread() = default;

Thread::~Thread()
{
    // A subclass must have stopped the body in its own destructor, because run() may use members
    // that are gone by now.
    stop();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
}

void Thread::start()
{
    std::unique_lock lock(m_mutex);
    if (m_running) {
        return;
    }
    m_ended.wait(lock, [this] { return !m_started; });
    if (m_thread.joinable()) {
        // The previous body has ended; only its thread's exit is left to wait for.
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            // Joining with m_mutex held cannot deadlock: the old thread cleared m_started under
            // this mutex and does not lock it again.
            m_thread.join();
        }
    }
    m_running = true;
    m_started = true;
    try {
        m_thread = std::thread(&Thread::entry, this);
    } catch (...) {
        m_running = false;
        m_started = false;
        throw;
    }
}

void Thread::stop()
{
    std::unique_lock lock(m_mutex);
    if (!m_started) {
        return;
    }
    m_running = false;
    m_wake.notify_all();
    // The body cannot wait for its own end; it leaves once it next checks the flag.
    if (m_bodyId == std::this_thread::get_id()) {
        return;
    }
    m_ended.wait(lock, [this] { return !m_started; });
}

bool Thread::running() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool Thread::sleepWhileRunning(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, duration, [this] { return !m_running; });
    return m_running;
}

void Thread::clearRunning()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool Thread::isCurrentThread() const
{
    std::lock_guard lock(m_mutex);
    return m_started && m_bodyId == std::this_thread::get_id();
}

void Thread::entry()
{
    {
        std::lock_guard lock(m_mutex);
        m_bodyId = std::this_thread::get_id();
    }
    try {
        run();
    } catch (const std::exception& e) {
        std::cerr << "Thread ended by an exception: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Thread ended by an unknown exception" << std::endl;
    }
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_started = false;
    m_bodyId = std::thread::id();
    m_ended.notify_all();
}

} // namespace kelm::core
