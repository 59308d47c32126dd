#include "vision/concurrent/Thread.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "vision/Exception.h"

namespace quorva::concurrent {

Thread::Thread() : m_state(std::make_shared<State>()) {}

Thread::~Thread()
{
    std::thread done;
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        if (m_state->running) {
            std::fputs("Warning: Thread deleted while it is still running.\n", stderr);
            std::fflush(stderr);
            m_state->thread.detach();
            return;
        }
        done = std::move(m_state->thread);
    }
    // run() has returned; only the end of the entry routine may still be executing.
    if (done.joinable()) {
        done.join();
    }
}

void Thread::start()
{
    std::thread previous;
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        if (m_state->running) {
            return;
        }
        previous = std::move(m_state->thread);
    }
    // A finished run: its thread is on its way out, so this join is short.
    if (previous.joinable()) {
        previous.join();
    }
    std::lock_guard<std::mutex> guard(m_state->mutex);
    if (m_state->running || m_state->thread.joinable()) {
        return; // another caller started it meanwhile
    }
    m_state->running = true;
    try {
        // The entry routine blocks on the state mutex before its end, and run() can only see
        // its id after this block stores it.
        m_state->thread = std::thread(&Thread::entry, this, m_state);
    } catch (...) {
        m_state->running = false;
        throw;
    }
    m_state->id = m_state->thread.get_id();
}

void Thread::entry(Thread* self, std::shared_ptr<State> state)
{
    {
        // Wait until start() has stored the thread and its id.
        std::lock_guard<std::mutex> guard(state->mutex);
    }
    try {
        self->run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: Thread ended with an exception: %s\n", e.what());
        std::fflush(stderr);
    } catch (...) {
        std::fputs("Error: Thread ended with an unknown exception.\n", stderr);
        std::fflush(stderr);
    }
    std::lock_guard<std::mutex> guard(state->mutex);
    state->running = false;
    state->id = std::thread::id();
    state->finished.notify_all();
}

void Thread::join()
{
    std::thread done;
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        if (m_state->running && m_state->id == std::this_thread::get_id()) {
            throw quorva::Exception("Current thread cannot join itself.");
        }
        m_state->finished.wait(lock, [this] { return !m_state->running; });
        // A joiner that comes second finds the thread already taken and just returns.
        done = std::move(m_state->thread);
    }
    if (done.joinable()) {
        done.join();
    }
}

bool Thread::isRunning() const
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->running;
}

bool Thread::isCurrentThread() const
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->running && m_state->id == std::this_thread::get_id();
}

} // namespace quorva::concurrent
