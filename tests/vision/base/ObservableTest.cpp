/*
 * Checks how Observable keeps its listener table and runs a pass over it, with Ping as the event.
 * A pass calls the registered listeners in table order while listeners or other threads may add
 * and remove entries, and the tests pin down who is called in that pass and the next. The two
 * removals differ: removeListener returns even while the listener runs, removeListenerAndWait
 * returns only once a call on another thread has ended. Recorder notes calls for the order and
 * count tests, Gate holds one open for the waiting tests.
 */
#include "vision/util/Observable.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "vision/logging/Logging.h"
#include "vision/util/Listener.h"

namespace quorva::util {
namespace {

struct Ping {
    std::int32_t value = 0;
};

// Records its calls in a shared journal and runs an optional action inside onEvent.
class Recorder : public Listener<Ping> {
public:
    Recorder(std::string name, std::vector<std::string>* journal)
        : m_name(std::move(name)), m_journal(journal)
    {
    }

    void onEvent(const Ping&) override
    {
        ++calls;
        // The journal has no lock, so it is passed only where a single thread publishes; the
        // concurrent test hands in null and relies on the atomic counter.
        if (m_journal != nullptr) {
            m_journal->push_back(m_name);
        }
        if (action) {
            action();
        }
    }

    std::function<void()> action;
    std::atomic<std::int32_t> calls{0};

private:
    std::string m_name;
    std::vector<std::string>* m_journal;
};

class Source : public Observable<Ping> {};

TEST(ObservableTest, ListenersAreCalledInOrderOfAdding)
{
    std::vector<std::string> journal;
    Source source;
    Recorder a("a", &journal), b("b", &journal), c("c", &journal);
    source.addListener(&a);
    source.addListener(&b);
    source.addListener(&c);
    source.addListener(&a); // no duplicate check: called twice
    source.notifyListeners(Ping{});
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "a"}));
    EXPECT_EQ(a.registrationCount(), 2);
}

TEST(ObservableTest, RemovingFirstSlotMovesTheOthersDown)
{
    std::vector<std::string> journal;
    Source source;
    Recorder a("a", &journal), b("b", &journal), c("c", &journal);
    source.addListener(&a);
    source.addListener(&b);
    source.addListener(&c);
    EXPECT_TRUE(source.removeListener(&a));
    EXPECT_EQ(source.listenerCount(), 2);
    EXPECT_EQ(a.registrationCount(), 0);
    // a gave up slot 0 and comes back at the end, so the order is now b, c, a; had removal left a
    // hole, a might have gone into it.
    source.addListener(&a);
    source.notifyListeners(Ping{});
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c", "a"}));
}

TEST(ObservableTest, RemovingUnregisteredListenerChangesNothing)
{
    Source source;
    Recorder a("a", nullptr), b("b", nullptr);
    source.addListener(&a);
    EXPECT_FALSE(source.removeListener(&b));
    EXPECT_EQ(source.listenerCount(), 1);
    EXPECT_EQ(b.registrationCount(), 0);
}

// Collects the WARNINGs that reach the registry while it is installed.
class WarningCollector : public Listener<logging::LogEvent> {
public:
    WarningCollector() { logging::Logging::singleton().addListener(this); }
    ~WarningCollector() override { logging::Logging::singleton().removeListener(this); }
    void onEvent(const logging::LogEvent& event) override
    {
        if (event.entry->level == logging::WARNING) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_texts.push_back(event.entry->text);
        }
    }
    std::vector<std::string> texts()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

TEST(ObservableTest, ThirtyThirdListenerIsRefusedWithAWarning)
{
    const bool echo = logging::Logging::singleton().logToConsole();
    logging::Logging::singleton().setLogToConsole(false);
    WarningCollector warnings;
    Source source;
    // The source is handed plain pointers, so each Recorder must keep its address while the vector
    // grows; it could not be moved anyway, because of its atomic member.
    std::vector<std::unique_ptr<Recorder>> listeners;
    for (std::int32_t i = 0; i < 33; ++i) {
        listeners.push_back(std::make_unique<Recorder>(std::to_string(i), nullptr));
        source.addListener(listeners.back().get());
    }
    // Listeners are numbered from 0: number 31 is the 32nd and the last to fit, number 32 is the
    // 33rd and is refused. The refused one gets no registration and no call, and one warning names
    // the limit.
    EXPECT_EQ(source.listenerCount(), 32);
    EXPECT_EQ(listeners[31]->registrationCount(), 1);
    EXPECT_EQ(listeners[32]->registrationCount(), 0);
    source.notifyListeners(Ping{});
    EXPECT_EQ(listeners[32]->calls, 0);
    const auto texts = warnings.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("32"), std::string::npos) << texts[0];
    logging::Logging::singleton().setLogToConsole(echo);
}

TEST(ObservableTest, ListenersChangingTheTableDuringAPassSkipAndDoubleNothing)
{
    struct Row {
        const char* name;
        // Builds the action of listener b from the source and the three listeners.
        std::function<void(Source&, Recorder&, Recorder&, Recorder&, Recorder&)> arrange;
        std::vector<std::string> firstPass;
        std::vector<std::string> secondPass;
    };
    // b sits in the middle, with a already called and c still to come, so a wrong step after a
    // table change shows in the journal. secondPass is what the table left by the first pass gives
    // with b's action switched off.
    const std::vector<Row> rows{
        {"b removes itself",
         [](Source& s, Recorder&, Recorder& b, Recorder&, Recorder&) {
             // Removing slot 1 moves c down into it; a pass that simply went on to slot 2 would
             // miss c.
             b.action = [&s, &b] { s.removeListener(&b); };
         },
         {"a", "b", "c"},
         {"a", "c"}},
        {"b removes a, which has already run",
         [](Source& s, Recorder& a, Recorder& b, Recorder&, Recorder&) {
             // Here b and c move down to slots 0 and 1. A pass that stepped from slot 1 to slot 2
             // would end without calling c, and one that went back to slot 0 would call b twice.
             b.action = [&s, &a] { s.removeListener(&a); };
         },
         {"a", "b", "c"},
         {"b", "c"}},
        {"b removes c, which is not called any more",
         [](Source& s, Recorder&, Recorder& b, Recorder& c, Recorder&) {
             b.action = [&s, &c] { s.removeListener(&c); };
         },
         {"a", "b"},
         {"a", "b"}},
        {"b adds d, which is called from the next pass",
         [](Source& s, Recorder&, Recorder& b, Recorder&, Recorder& d) {
             b.action = [&s, &b, &d] {
                 s.addListener(&d);
                 // Must stay the last statement, because the assignment destroys the lambda that
                 // is running, together with its captured references.
                 b.action = nullptr;
             };
         },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> journal;
        Source source;
        Recorder a("a", &journal), b("b", &journal), c("c", &journal), d("d", &journal);
        source.addListener(&a);
        source.addListener(&b);
        source.addListener(&c);
        row.arrange(source, a, b, c, d);
        source.notifyListeners(Ping{});
        EXPECT_EQ(journal, row.firstPass);
        journal.clear();
        b.action = nullptr;
        source.notifyListeners(Ping{});
        EXPECT_EQ(journal, row.secondPass);
    }
}

TEST(ObservableTest, ExceptionReachesPublisherAndStopsThePass)
{
    std::vector<std::string> journal;
    Source source;
    Recorder a("a", &journal), b("b", &journal), c("c", &journal);
    b.action = [] { throw std::runtime_error("listener failed"); };
    source.addListener(&a);
    source.addListener(&b);
    source.addListener(&c);
    EXPECT_THROW(source.notifyListeners(Ping{}), std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));

    // The failed pass left no trace: removal does not wait for it and the next pass runs.
    EXPECT_TRUE(source.removeListener(&b));
    journal.clear();
    source.notifyListeners(Ping{});
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "c"}));
}

TEST(ObservableTest, ConcurrentAddAndRemoveNeverSkipOrDoubleAStayingListener)
{
    constexpr std::int32_t Publishers = 3;
    constexpr std::int32_t Changers = 3;
    constexpr std::int32_t Passes = 3000;
    Source source;
    Recorder first("first", nullptr), last("last", nullptr);
    source.addListener(&first);
    // Recorder can be neither copied nor moved because of its atomic member; this works because
    // C++17 builds each element in place.
    std::array<Recorder, Changers> transient{Recorder("t0", nullptr), Recorder("t1", nullptr),
                                             Recorder("t2", nullptr)};
    source.addListener(&last);

    std::atomic<bool> stop{false};
    std::vector<std::thread> changers;
    for (std::int32_t i = 0; i < Changers; ++i) {
        changers.emplace_back([&, i] {
            while (!stop.load()) {
                // Each thread adds and removes only its own listener, so the removal must find it.
                // At most 2 + 3 = 5 entries are registered at once, below the limit of 32, so no
                // add is refused.
                source.addListener(&transient[static_cast<std::size_t>(i)]);
                std::this_thread::yield();
                EXPECT_TRUE(source.removeListener(&transient[static_cast<std::size_t>(i)]));
            }
        });
    }
    std::vector<std::thread> publishers;
    for (std::int32_t i = 0; i < Publishers; ++i) {
        publishers.emplace_back([&] {
            for (std::int32_t p = 0; p < Passes; ++p) {
                source.notifyListeners(Ping{p});
            }
        });
    }
    for (auto& t : publishers) {
        t.join();
    }
    // Set after the publishers have finished, so the changers keep going during their passes. Each
    // turn of their loop ends with a removal, which is why only first and last remain.
    stop = true;
    for (auto& t : changers) {
        t.join();
    }
    // 3 publishers times 3000 passes make 9000 calls; a skipped call gives less, a doubled one
    // more.
    EXPECT_EQ(first.calls, Publishers * Passes);
    EXPECT_EQ(last.calls, Publishers * Passes);
    EXPECT_EQ(source.listenerCount(), 2);
    for (const auto& t : transient) {
        EXPECT_EQ(t.registrationCount(), 0);
    }
}

// Blocks inside onEvent until released, so a test can hold a call open on another thread.
class Gate : public Listener<Ping> {
public:
    void onEvent(const Ping&) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        // The wait gives up the mutex, which lets waitEntered() and open() get in while this call
        // stays open.
        m_changed.wait(lock, [this] { return m_open; });
        finished = true;
    }
    void waitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void open()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_open = true;
        // Notified under the lock: the waiting call cannot go on before the mutex is let go, so
        // the Gate cannot be finished with and destroyed ahead of the notification.
        m_changed.notify_all();
    }
    std::atomic<bool> finished{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

TEST(ObservableTest, RemoveAndWaitWaitsForACallRunningOnAnotherThread)
{
    Source source;
    auto gate = std::make_unique<Gate>();
    source.addListener(gate.get());
    std::thread publisher([&] { source.notifyListeners(Ping{}); });
    // The call must be open before the removal starts; otherwise the listener could be removed
    // before the pass reached it, and finished would stay false.
    gate->waitEntered();

    std::thread opener([&] {
        // The remover must still be waiting whenever this runs; the sleep only makes it likely
        // that the removal has begun, the check below holds either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate->open();
    });
    EXPECT_TRUE(source.removeListenerAndWait(gate.get()));
    EXPECT_TRUE(gate->finished) << "removeListenerAndWait returned while the listener still ran";
    gate.reset(); // safe now: the owner may destroy a removed listener at once
    opener.join();
    publisher.join();
}

TEST(ObservableTest, RemoveDoesNotWaitForACallRunningOnAnotherThread)
{
    // An owner that stops a pipeline removes its listeners while holding its own lock, which the
    // listener running on the capture thread may be waiting for: removal must not wait for it.
    Source source;
    Gate gate;
    source.addListener(&gate);
    std::thread publisher([&] { source.notifyListeners(Ping{}); });
    gate.waitEntered();
    EXPECT_TRUE(source.removeListener(&gate)); // returns although the call is still open
    EXPECT_FALSE(gate.finished);
    EXPECT_EQ(source.listenerCount(), 0);
    // A removal that waited would never get here, because only this line lets the call end.
    gate.open();
    // The removal did not wait for the call, so the Gate may go out of scope only after this join.
    publisher.join();
    EXPECT_TRUE(gate.finished);
}

TEST(ObservableTest, ListenerMayRemoveAndWaitForItselfFromInsideItsCall)
{
    Source source;
    Recorder self("self", nullptr);
    // The call to wait for would be the one doing the waiting, so it would never end; only calls
    // on other threads may be waited for.
    self.action = [&] { EXPECT_TRUE(source.removeListenerAndWait(&self)); };
    source.addListener(&self);
    source.notifyListeners(Ping{}); // must not wait for its own call
    EXPECT_EQ(source.listenerCount(), 0);
    EXPECT_EQ(self.calls, 1);
    EXPECT_FALSE(source.removeListenerAndWait(&self));
}

} // namespace
} // namespace quorva::util
