/*
 * Checks start, join, restart and destruction of Thread through a Worker whose run() stops at a
 * point the test controls. run() reports its start in a shared Control, waits there until the test
 * calls release(), then reports its end, so the tests know the state of the thread without relying
 * on timing. The counters only grow, so run number n waits for release number n. The Control is
 * held by shared_ptr and therefore outlives a Worker that is destroyed while run() is still going.
 */
#include "vision/concurrent/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vision/Exception.h"

namespace quorva::concurrent {
namespace {

// Shared between a test and its worker's run(), so that run() never needs the worker object
// after it has started (one row destroys the worker while it runs).
struct Control {
    std::mutex mutex;
    std::condition_variable changed;
    std::int32_t started = 0;  // runs begun
    std::int32_t finished = 0; // runs returned
    std::int32_t released = 0; // runs allowed to return
    bool joinThrew = false;
    std::string joinText;
    bool wasCurrent = false;

    void waitStarted(std::int32_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return started >= n; });
    }
    void waitFinished(std::int32_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return finished >= n; });
    }
    // Counted rather than flagged, so a release given before run() gets to its wait is not lost;
    // the last test relies on that.
    void release()
    {
        std::lock_guard<std::mutex> guard(mutex);
        ++released;
        changed.notify_all();
    }
};

class Worker : public Thread {
public:
    explicit Worker(std::shared_ptr<Control> control, bool joinSelf = false)
        : m_control(std::move(control)), m_joinSelf(joinSelf)
    {
    }
    ~Worker() override = default;

protected:
    void run() override
    {
        const std::shared_ptr<Control> control = m_control; // keeps run() off the object
        bool threw = false;
        std::string text;
        // isCurrentThread() and join() use the Worker, so they have to come before started is
        // raised: from then on a test may destroy the object, and only the local control may be
        // used.
        bool current = isCurrentThread();
        if (m_joinSelf) {
            try {
                join();
            } catch (const quorva::Exception& e) {
                threw = true;
                text = e.what();
            }
        }
        // The results are written under the same lock as started, so whoever returns from
        // waitStarted() sees them complete.
        std::unique_lock<std::mutex> lock(control->mutex);
        const std::int32_t run = ++control->started;
        control->joinThrew = threw;
        control->joinText = text;
        control->wasCurrent = current;
        control->changed.notify_all();
        // On a second run with the same Control run is 2, so the single release given to the first
        // run does not let it through.
        control->changed.wait(lock, [&] { return control->released >= run; });
        ++control->finished;
        control->changed.notify_all();
    }

private:
    std::shared_ptr<Control> m_control;
    bool m_joinSelf;
};

enum class Op { Start, Release, WaitFinished, Join };
enum class Running { No, Yes, Either };

struct Step {
    Op op;
    std::int32_t expectStarted; // runs begun after the step
    Running expectRunning;      // Either right after a release: run() may or may not be done
};

TEST(ThreadTest, StartJoinRestartTable)
{
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    // The start counts add up over a row: a second start while running leaves 1, a start after the
    // end makes it 2. Start expects isRunning() to be true because run() is still held at its
    // wait.
    const std::vector<Row> rows{
        {"start, release, join",
         {{Op::Start, 1, Running::Yes},
          {Op::Release, 1, Running::Either},
          {Op::Join, 1, Running::No}}},
        {"second start while running creates no thread",
         {{Op::Start, 1, Running::Yes},
          {Op::Start, 1, Running::Yes},
          {Op::Release, 1, Running::Either},
          {Op::Join, 1, Running::No}}},
        {"restart after join",
         {{Op::Start, 1, Running::Yes},
          {Op::Release, 1, Running::Either},
          {Op::Join, 1, Running::No},
          {Op::Start, 2, Running::Yes},
          {Op::Release, 2, Running::Either},
          {Op::Join, 2, Running::No}}},
        {"restart of a finished thread that was never joined",
         {{Op::Start, 1, Running::Yes},
          {Op::Release, 1, Running::Either},
          {Op::WaitFinished, 1, Running::No},
          {Op::Start, 2, Running::Yes},
          {Op::Release, 2, Running::Either},
          {Op::Join, 2, Running::No}}},
        {"join of a thread never started returns at once", {{Op::Join, 0, Running::No}}},
        {"join twice",
         {{Op::Start, 1, Running::Yes},
          {Op::Release, 1, Running::Either},
          {Op::Join, 1, Running::No},
          {Op::Join, 1, Running::No}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto control = std::make_shared<Control>();
        Worker worker(control);
        std::int32_t releases = 0;
        for (const Step& step : row.steps) {
            switch (step.op) {
            case Op::Start:
                worker.start();
                control->waitStarted(step.expectStarted);
                break;
            case Op::Release:
                control->release();
                ++releases;
                break;
            case Op::WaitFinished:
                // finished is raised inside run(), so isRunning() may still be true for a moment
                // afterwards; hence the second wait.
                control->waitFinished(releases);
                while (worker.isRunning()) {
                    std::this_thread::yield(); // the flag drops right after run() returns
                }
                break;
            case Op::Join:
                worker.join();
                {
                    // The inner block frees the mutex before the guard after the switch takes it
                    // again, since std::mutex must not be locked twice by one thread. For a thread
                    // never started the check compares 0 with 0.
                    std::lock_guard<std::mutex> guard(control->mutex);
                    EXPECT_EQ(control->finished, control->started)
                        << "join returned before run() did";
                }
                break;
            }
            std::lock_guard<std::mutex> guard(control->mutex);
            EXPECT_EQ(control->started, step.expectStarted);
            if (step.expectRunning != Running::Either) {
                EXPECT_EQ(worker.isRunning(), step.expectRunning == Running::Yes);
            }
        }
        worker.join();
    }
}

TEST(ThreadTest, JoinFromInsideRunThrowsAndTheThreadKeepsRunning)
{
    auto control = std::make_shared<Control>();
    Worker worker(control, true);
    worker.start();
    control->waitStarted(1);
    {
        std::lock_guard<std::mutex> guard(control->mutex);
        EXPECT_TRUE(control->joinThrew);
        EXPECT_EQ(control->joinText, "Current thread cannot join itself.");
        EXPECT_TRUE(control->wasCurrent);
    }
    EXPECT_TRUE(worker.isRunning());
    EXPECT_FALSE(worker.isCurrentThread());
    control->release();
    worker.join();
    // Read without the lock: join() has returned, so run() no longer writes.
    EXPECT_EQ(control->finished, 1);
}

TEST(ThreadTest, SeveralJoinersAllWaitForTheEndOfRun)
{
    auto control = std::make_shared<Control>();
    Worker worker(control);
    worker.start();
    control->waitStarted(1);
    std::vector<std::thread> joiners;
    std::atomic<std::int32_t> early{0};
    for (std::int32_t i = 0; i < 4; ++i) {
        // Whether a joiner arrives before or after the end of run(), it must find finished at 1
        // when join() returns; early counts those that came back too soon.
        joiners.emplace_back([&] {
            worker.join();
            std::lock_guard<std::mutex> guard(control->mutex);
            if (control->finished != 1) {
                ++early;
            }
        });
    }
    control->release();
    for (auto& t : joiners) {
        t.join();
    }
    EXPECT_EQ(early, 0);
    EXPECT_FALSE(worker.isRunning());
}

TEST(ThreadTest, DestroyingARunningThreadWarnsAndDetaches)
{
    auto control = std::make_shared<Control>();
    auto worker = std::make_unique<Worker>(control);
    worker->start();
    control->waitStarted(1);
    testing::internal::CaptureStderr();
    worker.reset(); // must neither terminate the process nor wait for run()
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Warning: Thread deleted while it is still running.\n");
    // run() is still waiting here and ends through its own shared_ptr to the Control; the wait
    // below keeps the test from returning first.
    control->release();
    control->waitFinished(1);
}

TEST(ThreadTest, DestroyingAFinishedThreadIsSilent)
{
    auto control = std::make_shared<Control>();
    auto worker = std::make_unique<Worker>(control);
    worker->start();
    control->release();
    control->waitFinished(1);
    // The destructor warns about a thread that is still running, so the flag must have dropped
    // first. The thread is never joined here, and that alone must not cause a warning.
    while (worker->isRunning()) {
        std::this_thread::yield();
    }
    testing::internal::CaptureStderr();
    worker.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace quorva::concurrent
