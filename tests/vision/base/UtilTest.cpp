/*
 * Checks four small building blocks: a timer, a date-time value, a re-entrant mutex and a typed
 * event. Each case builds its own objects and shares nothing with the others, so they can run in
 * any order. Only the mutex case starts threads, and it joins each one before it reads the result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "vision/concurrent/Lock.h"
#include "vision/concurrent/Mutex.h"
#include "vision/util/DateTime.h"
#include "vision/util/Event.h"
#include "vision/util/Timer.h"

namespace quorva {
namespace {

TEST(TimerTest, NeverStartedIsZeroAndStartedNeverRunsBackwards)
{
    util::Timer timer;
    EXPECT_FALSE(timer.isStarted());
    EXPECT_EQ(timer.elapsedMicros(), 0);
    timer.start();
    EXPECT_TRUE(timer.isStarted());
    std::int64_t previous = 0;
    for (std::int32_t i = 0; i < 1000; ++i) {
        const std::int64_t now = timer.elapsedMicros();
        // Equality is allowed because two reads can fall within the same microsecond.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(DateTimeTest, ConstructorReadsLocalTimeAndClearsIsUtc)
{
    const util::DateTime t;
    EXPECT_FALSE(t.IsUTC);
    EXPECT_GE(t.year, 2000);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    // 60 leaves room for a leap second, as std::tm does.
    EXPECT_LE(t.second, 60);
    EXPECT_LE(t.millisecond, 999);
    EXPECT_GE(t.millisecond, 0);

    // The arguments run from millisecond up to year: 5 is the millisecond, 12 the month.
    const util::DateTime f = util::DateTime::fromFields(5, 4, 3, 2, 1, 12, 2011, true);
    EXPECT_EQ(f.millisecond, 5);
    EXPECT_EQ(f.month, 12);
    EXPECT_EQ(f.year, 2011);
    EXPECT_TRUE(f.IsUTC);
}

TEST(MutexTest, HolderMayLockAgainAndOthersWaitUntilTheLastUnlock)
{
    concurrent::Mutex mutex;
    std::atomic<bool> otherGotIt{false};
    {
        concurrent::Lock outer(mutex);
        {
            concurrent::Lock inner(mutex); // re-entrant: no deadlock
            // The attempt needs a second thread, as the holder itself would get the re-entrant
            // mutex again.
            std::thread other([&] { otherGotIt = mutex.try_lock(); });
            other.join();
            EXPECT_FALSE(otherGotIt);
        }
        std::thread other([&] { otherGotIt = mutex.try_lock(); });
        other.join();
        EXPECT_FALSE(otherGotIt) << "released after the inner lock only";
    }
    std::thread other([&] {
        otherGotIt = mutex.try_lock();
        if (otherGotIt) {
            // The thread that took the mutex has to release it, and before the mutex is destroyed.
            mutex.unlock();
        }
    });
    other.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(EventTest, CarriesItsSource)
{
    int source = 0;
    const util::Event<int> event{&source};
    EXPECT_EQ(event.source, &source);
}

} // namespace
} // namespace quorva
