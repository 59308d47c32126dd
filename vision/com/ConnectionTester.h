#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "vision/concurrent/Thread.h"
#include "vision/util/Event.h"
#include "vision/util/Listener.h"
#include "vision/util/Observable.h"
#include "vision/util/Singleton.h"

namespace quorva::com {

// The process-wide two-second clock: its thread calls every listener's onEvent, in slot order,
// at once after starting and then every 2000 ms (plus the time the listeners take). Keep-alive
// senders, the idle time-out and the configuration auto-save hang on it.
//
// Listeners are added and removed from any thread while ticks run (addListener and
// removeListener of the Observable base, up to 32 listeners). removeListener never waits for a
// tick in progress, so it may be called while holding locks a listener takes; a tick that began
// before the removal may still call the listener once. An owner that is about to destroy a
// removed listener calls waitForTickToEnd() first, without holding such locks.
class ConnectionTester : public quorva::util::Singleton<ConnectionTester>,
                         public quorva::util::Observable<quorva::util::Event<ConnectionTester>>,
                         public quorva::concurrent::Thread {
public:
    using TickEvent = quorva::util::Event<ConnectionTester>;
    using TickListener = quorva::util::Listener<TickEvent>;

    static constexpr std::chrono::milliseconds DefaultPeriod{2000};

    // The process-wide tester, built and started on the first call.
    static ConnectionTester& singleton();

    // A tester of its own, started at once (the process uses singleton(); tests use short
    // periods).
    explicit ConnectionTester(std::chrono::milliseconds period = DefaultPeriod);

    // Stops the ticks and joins the thread without waiting out the period.
    ~ConnectionTester() override;

    // Ends the tick loop and joins; a call from inside a listener only ends the loop.
    void stop();

    // Returns once no tick that began before the call is still calling listeners. Returns at
    // once on the tester's own thread (from inside a listener) and when no tick runs.
    void waitForTickToEnd();

    // Number of ticks completed.
    std::int64_t tickCount() const;

protected:
    void run() override;

private:
    const std::chrono::milliseconds m_period;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = true;
    bool m_inTick = false;
    std::int64_t m_ticks = 0;
};

} // namespace quorva::com
