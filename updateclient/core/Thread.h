#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelm::core {

// Worker-thread base: start() runs run() on a new thread; stop() asks the body to end and
// waits until it has. The body polls running() and sleeps with sleepWhileRunning(), so a stop
// is noticed at once; nothing is ever terminated.
class Thread {
public:
    Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Clears the running flag and waits until the body has ended. Returns at once when no body
    // runs; on the body's own thread it only clears the flag.
    virtual void stop();

protected:
    // The body; runs while running() is true.
    virtual void run() = 0;

public:
    virtual ~Thread();

    // Starts the body unless it runs already; waits first for a body that was told to stop.
    void start();
    // True while the body has not been told to stop.
    bool running() const;

protected:
    // Sleeps up to `duration` or until stop; returns running() afterwards.
    bool sleepWhileRunning(std::chrono::milliseconds duration);
    // Tells the body to leave its loop, without waiting (for use inside the body).
    void clearRunning();
    // True when called on the body's own thread.
    bool isCurrentThread() const;

private:
    void entry();

    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::condition_variable m_wake;
    bool m_running = false;
    bool m_started = false;
    std::thread::id m_bodyId;
    std::thread m_thread;
};

} // namespace kelm::core
