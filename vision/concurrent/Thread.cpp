#include "vision/concurrent/Thread.h"

#include <cstdio>

#include "vision/Exception.h"

namespace quorva::concurrent {

Thread::~Thread()
{
    std::thread orphan;
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        if (m_running) {
            std::fputs("Warning: Thread deleted while it is still running.\n", stderr);
            std::fflush(stderr);
            m_thread.detach();
            return;
        }
        orphan = std::move(m_thread);
    }
    if (orphan.joinable()) {
        if (orphan.get_id() == std::this_thread::get_id()) {
            orphan.detach();
        } else {
            orphan.join();
        }
    }
}

void Thread::start()
{
    std::lock_guard<std::mutex> joinGuard(m_joinMutex);
    std::thread finished;
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        if (m_running) {
            return;
        }
        finished = std::move(m_thread);
    }
    if (finished.joinable()) {
        finished.join();
    }
    std::lock_guard<std::mutex> guard(m_stateMutex);
    m_running = true;
    m_thread = std::thread(&Thread::entry, this);
    m_id = m_thread.get_id();
}

void Thread::entry()
{
    try {
        run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: Thread ended with an exception: %s\n", e.what());
    } catch (...) {
        std::fputs("Error: Thread ended with an unknown exception.\n", stderr);
    }
    std::lock_guard<std::mutex> guard(m_stateMutex);
    m_running = false;
}

void Thread::join()
{
    if (isCurrentThread()) {
        throw quorva::Exception("Current thread cannot join itself.");
    }
    std::lock_guard<std::mutex> joinGuard(m_joinMutex);
    std::thread toJoin;
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        toJoin = std::move(m_thread);
    }
    if (toJoin.joinable()) {
        toJoin.join();
    }
}

bool Thread::isRunning() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_running;
}

bool Thread::isCurrentThread() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_running && m_id == std::this_thread::get_id();
}

} // namespace quorva::concurrent
