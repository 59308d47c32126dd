#pragma once

#include <mutex>
#include <thread>

namespace quorva::concurrent {

// Base of every background activity: one operating-system thread running run(). Stopping is
// cooperative: subclasses keep their own running flag, clear it, unblock the thread and join.
class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts run() on a new thread. Does nothing while the thread runs; a thread that has
    // finished is joined first and then started again.
    virtual void start();

    // Waits until run() has returned; returns at once when the thread is not running.
    // Throws quorva::Exception "Current thread cannot join itself." from the thread itself.
    void join();

    // True between start() and the return of run().
    bool isRunning() const;

    // True when called on this object's own thread.
    bool isCurrentThread() const;

protected:
    virtual void run() = 0;

private:
    void entry();

    mutable std::mutex m_stateMutex;
    std::mutex m_joinMutex;
    std::thread m_thread;
    std::thread::id m_id;
    bool m_running = false;
};

} // namespace quorva::concurrent
