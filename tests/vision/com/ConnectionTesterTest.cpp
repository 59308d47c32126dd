/*
 * Runs a ConnectionTester, a clock that calls its listeners from a background thread, through
 * start, ticking, listener changes and shutdown. Tests count calls with a listener and poll those
 * counts from the test thread, since a tick arrives at its own time. Calls that could hang run on
 * a second thread and are awaited with a limit. Listeners are locals, so before one dies the test
 * removes it and then waits for the tick to end: removal alone may return while a call is still
 * running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "vision/com/ConnectionTester.h"

namespace {

using quorva::com::ConnectionTester;
using namespace std::chrono_literals;

// Longest wait before a condition or call counts as failed. A passing test leaves as soon as its
// condition holds, so a large value costs nothing.
constexpr auto Patience = std::chrono::seconds(30);
// Much longer than Patience, so a shutdown that waited out the period would run into the limit in
// await.
constexpr auto Forever = std::chrono::hours(1);

// Polls until the condition holds; false after the time-out.
bool eventually(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + Patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        // Gives up the processor between polls, so the ticking thread can make progress even on a
        // single core.
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Waits for a call running on another thread and hands on its result or its exception. On a
// time-out it ends the process, because the destructor of a future from std::async blocks until
// the call returns: a normal test failure would hang right there.
template <typename T> T await(std::future<T>& future)
{
    if (future.wait_for(Patience) != std::future_status::ready) {
        std::fputs("call did not return\n", stderr);
        std::abort();
    }
    return future.get();
}

// Counts its calls and then runs an optional action, on the thread that delivers the tick. The
// public fields are atomic because the test thread reads them meanwhile.
class CountingListener : public ConnectionTester::TickListener {
public:
    explicit CountingListener(std::function<void()> action = {}) : m_action(std::move(action)) {}
    void onEvent(const ConnectionTester::TickEvent& event) override
    {
        // Stored before the count goes up, so a test that has seen a call also sees its source.
        source = event.source;
        ++calls;
        // The action comes after the count, so a call whose action blocks or throws has already
        // been counted.
        if (m_action) {
            m_action();
        }
    }
    std::atomic<int> calls{0};
    std::atomic<ConnectionTester*> source{nullptr};

private:
    std::function<void()> m_action;
};

TEST(ConnectionTesterTest, FirstTickComesAtOnceAndStopDoesNotWaitOutThePeriod)
{
    auto tester = std::make_unique<ConnectionTester>(Forever);
    EXPECT_TRUE(eventually([&] { return tester->tickCount() == 1; }));
    // Destroying it while it sleeps an hour must return promptly.
    std::future<void> destroyed = std::async(std::launch::async, [&] { tester.reset(); });
    await(destroyed);
}

TEST(ConnectionTesterTest, ListenersAreCalledInOrderWithTheTesterAsSource)
{
    ConnectionTester tester(2ms);
    std::mutex orderMutex;
    // (tick the call belongs to, listener) in the order the calls came.
    std::vector<std::pair<std::int64_t, int>> order;
    // Runs inside a tick, where tickCount tells which tick the call belongs to. The mutex guards
    // the vector against the test thread, which reads it at the end.
    const auto record = [&](int who) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.emplace_back(tester.tickCount(), who);
    };
    CountingListener first([&] { record(1); });
    CountingListener second([&] { record(2); });
    tester.addListener(&first);
    tester.addListener(&second);
    EXPECT_TRUE(eventually([&] { return second.calls >= 4; }));
    tester.removeListener(&first);
    tester.removeListener(&second);
    // A tick that began before the removals may still be calling record. After this wait the
    // listeners, which are destroyed before the tester, are no longer in use.
    tester.waitForTickToEnd();
    EXPECT_EQ(first.source.load(), &tester);
    EXPECT_EQ(second.source.load(), &tester);
    std::lock_guard<std::mutex> lock(orderMutex);
    // A tick between the two adds or the two removes calls only one of them; every tick that
    // called both called first, then second.
    std::map<std::int64_t, std::vector<int>> byTick;
    for (const auto& [tick, who] : order) {
        byTick[tick].push_back(who);
    }
    int ticksWithBoth = 0;
    for (const auto& [tick, calls] : byTick) {
        ASSERT_LE(calls.size(), 2u) << "tick " << tick;
        if (calls.size() == 2) {
            ++ticksWithBoth;
            EXPECT_EQ(calls, (std::vector<int>{1, 2})) << "tick " << tick;
        }
    }
    // The first listener was added earlier and stays until the second has had four calls, so two
    // shared ticks is a modest lower bound.
    EXPECT_GE(ticksWithBoth, 2);
}

TEST(ConnectionTesterTest, RemovingDoesNotWaitForATickInProgress)
{
    ConnectionTester tester(1ms);
    std::mutex serverLock; // what a listener such as an auto-save waits for
    std::atomic<bool> entered{false};
    CountingListener blocked([&] {
        // Set before trying the lock, since the call gets no further while the test holds it.
        entered = true;
        std::lock_guard<std::mutex> lock(serverLock);
    });
    // Taken before the listener is added, so even its first call is certain to block.
    std::unique_lock<std::mutex> holding(serverLock);
    tester.addListener(&blocked);
    ASSERT_TRUE(eventually([&] { return entered.load(); }));

    // The tick is stuck in the listener on serverLock, which this thread holds: removing must
    // still return.
    std::future<bool> removed =
        std::async(std::launch::async, [&] { return tester.removeListener(&blocked); });
    EXPECT_TRUE(await(removed));
    // Must come before waitForTickToEnd: the tick waits for this lock, and the test would
    // otherwise wait for the tick forever.
    holding.unlock();

    tester.waitForTickToEnd();
    // Read after the tick has ended, so the number is final. Three more ticks must then pass
    // without changing it.
    const int calls = blocked.calls;
    const std::int64_t ticks = tester.tickCount();
    EXPECT_TRUE(eventually([&] { return tester.tickCount() >= ticks + 3; }));
    EXPECT_EQ(blocked.calls.load(), calls);
}

TEST(ConnectionTesterTest, ListenersComeAndGoWhileTicking)
{
    ConnectionTester tester(1ms);
    CountingListener resident;
    tester.addListener(&resident);
    std::vector<std::future<void>> churners;
    // Four threads with 200 visitors each make 800 additions and removals alongside the ticks.
    for (int t = 0; t < 4; ++t) {
        churners.push_back(std::async(std::launch::async, [&tester] {
            for (int i = 0; i < 200; ++i) {
                CountingListener visitor;
                tester.addListener(&visitor);
                // On i = 0, 16, ... 192 the visitor stays about one period, so a tick is likely to
                // meet it; the others are removed right after being added.
                if (i % 16 == 0) {
                    std::this_thread::sleep_for(1ms);
                }
                tester.removeListener(&visitor);
                tester.waitForTickToEnd(); // before the visitor goes out of scope
            }
        }));
    }
    for (auto& churner : churners) {
        await(churner);
    }
    EXPECT_EQ(tester.listenerCount(), 1);
    // The resident must still be called after the churn, so removing visitors has not disturbed
    // its entry.
    const int before = resident.calls;
    EXPECT_TRUE(eventually([&] { return resident.calls > before; }));
    tester.removeListener(&resident);
    tester.waitForTickToEnd();
}

TEST(ConnectionTesterTest, ClockSurvivesAListenerThatThrows)
{
    ConnectionTester tester(1ms);
    CountingListener failing([] { throw std::runtime_error("send failed"); });
    tester.addListener(&failing);
    // The count rises before the throw, so three calls mean that the thread outlived at least two
    // exceptions.
    EXPECT_TRUE(eventually([&] { return failing.calls >= 3; }));
    tester.removeListener(&failing);
    tester.waitForTickToEnd();
}

TEST(ConnectionTesterTest, ListenerMayStopTheTesterAndRemoveItself)
{
    auto tester = std::make_unique<ConnectionTester>(1ms);
    ConnectionTester* raw = tester.get();
    // The lambda is built before the listener that holds it exists, so it reaches its own listener
    // through this pointer. It is filled in before addListener, as the first tick may follow at
    // once.
    CountingListener* self = nullptr;
    CountingListener stopper([&] {
        EXPECT_TRUE(raw->removeListener(self));
        raw->waitForTickToEnd(); // from inside a tick: returns at once
        raw->stop();             // from inside a tick: ends the loop without joining itself
    });
    self = &stopper;
    tester->addListener(&stopper);
    EXPECT_TRUE(eventually([&] { return !raw->isRunning(); }));
    EXPECT_EQ(raw->listenerCount(), 0);
    // Exactly one call, since the listener removed itself and ended the loop during its first
    // tick.
    EXPECT_EQ(stopper.calls.load(), 1);
    std::future<void> destroyed = std::async(std::launch::async, [&] { tester.reset(); });
    await(destroyed);
}

TEST(ConnectionTesterTest, ProcessWideTesterRunsFromItsFirstUse)
{
    ConnectionTester& tester = ConnectionTester::singleton();
    EXPECT_EQ(&tester, &ConnectionTester::singleton());
    EXPECT_TRUE(tester.isRunning());
    CountingListener keepAlive;
    tester.addListener(&keepAlive);
    EXPECT_TRUE(eventually([&] { return keepAlive.calls >= 1; }));
    // The process-wide tester outlives this test, so a listener left in it would be called after
    // its destruction.
    tester.removeListener(&keepAlive);
    tester.waitForTickToEnd();
}

} // namespace
