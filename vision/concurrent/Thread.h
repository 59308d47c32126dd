#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace quorva::concurrent {

// Base of every background activity: one operating-system thread running run(). Stopping is
// cooperative: subclasses keep their own running flag, clear it, unblock the thread and join.
// start, join, isRunning and isCurrentThread may be called from any thread.
class Thread {
public:
    Thread();
    // A thread still running is reported on standard error ("Warning: Thread deleted while it is
    // still running.") and detached, never stopped; owners stop and join before destroying.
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

    // True when called on this object's own thread while it runs.
    bool isCurrentThread() const;

protected:
    virtual void run() = 0;

private:
    // Kept apart from the object and shared with the running thread, so the thread's last step
    // (clearing the running flag) never touches freed memory, even when the object was destroyed
    // while it still ran.
    struct State {
        std::mutex mutex;
        std::condition_variable finished;
        std::thread thread;
        std::thread::id id;
        bool running = false;
    };

    static void entry(Thread* self, std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace quorva::concurrent
