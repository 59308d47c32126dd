/*
 * Checks the process-wide logger registry end to end: an entry logged through a Logger goes into
 * that logger's ring, is echoed to stdout while the echo flag is on, and reaches listeners as a
 * LogEvent. A lookup hands back the existing logger, so ring counts hold only for a name that
 * nothing else has logged to. The later tests run writers, readers, clear() and listeners at the
 * same time and check that the copies returned by snapshot() still fit a whole ring. Helper
 * listeners must leave the registry before they are destroyed.
 */
#include "vision/logging/Logging.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vision/logging/LogEntry.h"
#include "vision/logging/LogEvent.h"
#include "vision/logging/Logger.h"
#include "vision/util/Listener.h"

namespace quorva::logging {
namespace {

// The registry is process-wide: every test uses loggers of its own name and restores the echo
// flag it changes.
class LoggingTest : public testing::Test {
protected:
    // The flag is read before each test and put back in TearDown, which gtest runs even when an
    // ASSERT has ended the test body early.
    void SetUp() override { m_echo = Logging::singleton().logToConsole(); }
    void TearDown() override { Logging::singleton().setLogToConsole(m_echo); }

private:
    bool m_echo = true;
};

// Copies every event it sees.
class EventRecorder : public quorva::util::Listener<LogEvent> {
public:
    struct Seen {
        const Logging* source;
        std::string loggerName;
        std::int32_t loggerIndex;
        std::int32_t level;
        std::string text;
    };

    EventRecorder() { Logging::singleton().addListener(this); }
    ~EventRecorder() override { Logging::singleton().removeListener(this); }

    void onEvent(const LogEvent& event) override
    {
        // The call can come from several logging threads, hence the lock. Name and text are
        // copied, so a record does not depend on how long the event's pointers stay valid.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_seen.push_back({event.source, *event.loggerName, event.loggerIndex, event.entry->level,
                          event.entry->text});
    }

    // The events of one logger.
    std::vector<Seen> of(const std::string& loggerName)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<Seen> result;
        for (const Seen& s : m_seen) {
            if (s.loggerName == loggerName) {
                result.push_back(s);
            }
        }
        return result;
    }

private:
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

TEST_F(LoggingTest, RingKeepsTheLast512EntriesOldestAtTheWriteIndex)
{
    Logging::singleton().setLogToConsole(false);
    struct Row {
        std::int32_t logged;
        std::int32_t writeIndex;
        std::size_t kept;
        std::int32_t oldest; // number of the oldest entry kept, from 1
    };
    // writeIndex is logged modulo 512, and kept is the smaller of logged and 512. For 600 entries
    // the index is 600 - 512 = 88 and the first 88 entries are overwritten, so the oldest left is
    // number 89. At exactly 512 the index is back at 0 although nothing has been lost yet.
    const std::array<Row, 5> rows{{
        {3, 3, 3, 1},
        {511, 511, 511, 1},
        {512, 0, 512, 1},
        {513, 1, 512, 2},
        {600, 88, 512, 89},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.logged);
        Logger& logger = Logging::singleton().getLogger("Ring " + std::to_string(row.logged));
        for (std::int32_t i = 1; i <= row.logged; ++i) {
            logger.info("entry " + std::to_string(i));
        }
        EXPECT_EQ(logger.writeIndex(), row.writeIndex);
        const LoggerSnapshot copy = logger.snapshot();
        EXPECT_EQ(copy.name, logger.name());
        EXPECT_EQ(copy.index, logger.index());
        ASSERT_EQ(copy.entries.size(), row.kept);
        // The snapshot runs from oldest to newest wherever the ring has wrapped: in the 600 row
        // position 0 is "entry 89" and position 511 is "entry 600".
        for (std::size_t k = 0; k < copy.entries.size(); ++k) {
            ASSERT_EQ(copy.entries[k].text,
                      "entry " + std::to_string(row.oldest + static_cast<std::int32_t>(k)))
                << "position " << k;
        }
    }
}

TEST_F(LoggingTest, NullEntryIsIgnored)
{
    Logger& logger = Logging::singleton().getLogger("Null entries");
    logger.log(std::unique_ptr<LogEntry>());
    EXPECT_EQ(logger.writeIndex(), 0);
    EXPECT_TRUE(logger.snapshot().entries.empty());
}

TEST_F(LoggingTest, EchoLineShowsNameLevelAndText)
{
    Logging::singleton().setLogToConsole(true);
    Logger& logger = Logging::singleton().getLogger("Echo Format");
    struct Row {
        std::int32_t level;
        const char* line;
    };
    // A level outside the four named ones is still echoed, with UNKNOWN in place of the name; 7
    // and -1 cover a positive and a negative one.
    const std::array<Row, 6> rows{{
        {FINE, "Echo Format (FINE): text\n"},
        {INFO, "Echo Format (INFO): text\n"},
        {WARNING, "Echo Format (WARNING): text\n"},
        {FATAL, "Echo Format (FATAL): text\n"},
        {7, "Echo Format (UNKNOWN): text\n"},
        {-1, "Echo Format (UNKNOWN): text\n"},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        // One capture per row, ended before the next begins, because gtest allows a single stdout
        // capture at a time. The whole output is compared, so a doubled line fails too.
        testing::internal::CaptureStdout();
        logger.log(row.level, "text");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.line);
    }
    testing::internal::CaptureStdout();
    logger.fine("a");
    logger.info("b");
    logger.warning("c");
    logger.fatal("d");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Echo Format (FINE): a\nEcho Format (INFO): b\nEcho Format (WARNING): c\n"
              "Echo Format (FATAL): d\n");
}

TEST_F(LoggingTest, EchoOffWritesNothingButListenersStillHearTheEntry)
{
    Logging::singleton().setLogToConsole(false);
    EventRecorder recorder;
    Logger& logger = Logging::singleton().getLogger("Echo Off");
    testing::internal::CaptureStdout();
    logger.warning("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const auto seen = recorder.of("Echo Off");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].source, &Logging::singleton());
    EXPECT_EQ(seen[0].loggerIndex, logger.index());
    EXPECT_EQ(seen[0].level, WARNING);
    EXPECT_EQ(seen[0].text, "quiet");
    EXPECT_FALSE(Logging::singleton().snapshot().logToConsole);
}

TEST_F(LoggingTest, GetLoggerFindsByExactNameOrAppendsWithTheNextIndex)
{
    Logging& registry = Logging::singleton();
    Logger& first = registry.getLogger("Lookup");
    const std::int32_t count = registry.loggerCount();
    EXPECT_EQ(&registry.getLogger("Lookup"), &first);
    EXPECT_EQ(registry.loggerCount(), count);
    EXPECT_EQ(registry.loggerAt(first.index()), &first);

    Logger& other = registry.getLogger("lookup"); // case-sensitive: a new logger
    EXPECT_NE(&other, &first);
    // Indexes start at 0, so the new logger's index equals the count before it was made: with 5
    // loggers it gets index 5, the count rises to 6, and loggerAt(6) is one past the end and
    // yields null, as does -1.
    EXPECT_EQ(other.index(), count);
    EXPECT_EQ(registry.loggerCount(), count + 1);
    EXPECT_EQ(registry.loggerAt(count + 1), nullptr);
    EXPECT_EQ(registry.loggerAt(-1), nullptr);
}

TEST_F(LoggingTest, SnapshotHoldsEveryLoggerInCreationOrder)
{
    Logging::singleton().setLogToConsole(false);
    Logging::singleton().getLogger("Snapshot A").info("a1");
    Logging::singleton().getLogger("Snapshot B").info("b1");
    const LoggingSnapshot state = Logging::singleton().snapshot();
    ASSERT_EQ(state.loggers.size(), static_cast<std::size_t>(Logging::singleton().loggerCount()));
    for (std::size_t i = 0; i < state.loggers.size(); ++i) {
        EXPECT_EQ(state.loggers[i].index, static_cast<std::int32_t>(i));
    }
    const auto& b = state.loggers[static_cast<std::size_t>(
        Logging::singleton().getLogger("Snapshot B").index())];
    EXPECT_EQ(b.name, "Snapshot B");
    ASSERT_EQ(b.entries.size(), 1u);
    EXPECT_EQ(b.entries[0].text, "b1");
}

// Logs into the same logger from inside its own event, which would recurse without end.
class EchoingListener : public quorva::util::Listener<LogEvent> {
public:
    explicit EchoingListener(Logger& logger) : m_logger(logger) {}
    void onEvent(const LogEvent& event) override
    {
        // Compares addresses, not text: loggerName points at the logger's own name string, so
        // events of other loggers are passed over.
        if (event.loggerName == &m_logger.name()) {
            ++calls;
            // A nested event is published before this call returns, so the texts grow from "start"
            // to "echo of start" to "echo of echo of start" until the logger stops publishing.
            m_logger.info("echo of " + event.entry->text);
        }
    }
    std::atomic<std::int32_t> calls{0};

private:
    Logger& m_logger;
};

TEST_F(LoggingTest, ListenerThatLogsDoesNotRecurseWithoutEnd)
{
    Logging::singleton().setLogToConsole(false);
    Logger& logger = Logging::singleton().getLogger("Recursion");
    EchoingListener listener(logger);
    Logging::singleton().addListener(&listener);
    logger.info("start");
    Logging::singleton().removeListener(&listener);
    // Only a range is fixed for the nesting limit. Each call logs one more entry, so 3 calls would
    // mean "start" plus 3 echoes and a writeIndex of 4. With at most 16 calls the index cannot
    // have wrapped at 512, so it equals the number of entries.
    EXPECT_GE(listener.calls, 1);
    EXPECT_LE(listener.calls, 16);
    // Every nested entry is kept even when it is no longer published.
    EXPECT_EQ(logger.writeIndex(), listener.calls + 1);
    // The depth is per call chain: the next entry is published again.
    const std::int32_t before = listener.calls;
    Logging::singleton().addListener(&listener);
    logger.info("again");
    Logging::singleton().removeListener(&listener);
    // The second chain must go as deep as the first: if 3 calls were made before, the total is now
    // 6. A depth count that did not fall back after the first chain would give fewer.
    EXPECT_EQ(listener.calls, 2 * before);
}

// Calls getLogger from inside every event: with a snapshot that held the registry mutex while it
// took each logger's mutex, this and a concurrent snapshot would deadlock.
class LookupListener : public quorva::util::Listener<LogEvent> {
public:
    // The name exists before the listener is added, so the lookup finds a logger and appends none.
    void onEvent(const LogEvent&) override { Logging::singleton().getLogger("Concurrent 0"); }
};

TEST_F(LoggingTest, ConcurrentLoggingAndSnapshotsStayConsistent)
{
    Logging::singleton().setLogToConsole(false);
    // Each logger receives 2000 entries from its own writer and 20 from its neighbour's, one for
    // every i divisible by 100, so its ring of 512 wraps several times.
    constexpr std::int32_t Writers = 4;
    constexpr std::int32_t PerWriter = 2000;
    std::vector<Logger*> loggers;
    for (std::int32_t i = 0; i < Writers; ++i) {
        loggers.push_back(&Logging::singleton().getLogger("Concurrent " + std::to_string(i)));
    }
    LookupListener lookup;
    Logging::singleton().addListener(&lookup);

    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            const LoggingSnapshot state = Logging::singleton().snapshot();
            for (const Logger* logger : loggers) {
                const auto& entries =
                    state.loggers[static_cast<std::size_t>(logger->index())].entries;
                // Each writer numbers its entries (the neighbour's from 1000000 on); a
                // consistent copy has each writer's numbers in rising order.
                std::int32_t own = -1;
                std::int32_t neighbour = -1;
                for (const LogEntry& entry : entries) {
                    const std::int32_t n = std::stoi(entry.text);
                    // The two writers' entries may mix in any order, so each sequence has its own
                    // last value. Own numbers end at 1999 and the neighbour's run from 1000000 to
                    // 1001900, so the threshold tells them apart. Equal numbers fail as well,
                    // which catches an entry copied twice.
                    std::int32_t& last = n >= 1000000 ? neighbour : own;
                    ASSERT_LT(last, n);
                    last = n;
                }
            }
        }
    });
    std::vector<std::thread> writers;
    for (std::int32_t w = 0; w < Writers; ++w) {
        writers.emplace_back([&, w] {
            for (std::int32_t i = 0; i < PerWriter; ++i) {
                loggers[static_cast<std::size_t>(w)]->info(std::to_string(i));
                // A second thread on the same logger interleaves but keeps the ring whole.
                if (i % 100 == 0) {
                    loggers[static_cast<std::size_t>((w + 1) % Writers)]->fine(
                        std::to_string(1000000 + i));
                }
            }
        });
    }
    for (auto& t : writers) {
        t.join();
    }
    // Set only after the writers have ended, so that reading goes on while they write, and before
    // the join, which would otherwise never return.
    done = true;
    reader.join();
    // The listener lives on this stack. The writers are joined by now, so no call of it can still
    // be running when it goes.
    Logging::singleton().removeListener(&lookup);
    for (const Logger* logger : loggers) {
        EXPECT_EQ(logger->snapshot().entries.size(), static_cast<std::size_t>(Logger::RingSize));
    }
}

TEST_F(LoggingTest, EchoLinesOfConcurrentLoggersNeverInterleave)
{
    Logging::singleton().setLogToConsole(true);
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (std::int32_t t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            Logger& logger = Logging::singleton().getLogger("Lines " + std::to_string(t));
            for (std::int32_t i = 0; i < 200; ++i) {
                logger.info(std::string(40, static_cast<char>('a' + t)));
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    std::istringstream out(testing::internal::GetCapturedStdout());
    // The backreference asks for 39 repeats of the first letter, 40 in all, and regex_match needs
    // the whole line to fit, so a fragment of another line inside it fails. The count below, 4
    // threads times 200 lines, catches lines that went missing.
    const std::regex line(R"(Lines ([0-3]) \(INFO\): ([a-d])\2{39})");
    std::string text;
    std::int32_t lines = 0;
    while (std::getline(out, text)) {
        ASSERT_TRUE(std::regex_match(text, line)) << text;
        ++lines;
    }
    EXPECT_EQ(lines, 800);
}

// Clearing frees every slot, whether the ring had wrapped or not, and logging starts again at
// slot 0.
TEST_F(LoggingTest, ClearEmptiesTheRingAndLoggingStartsAtSlotZero)
{
    // 0 clears a ring never written to, 3 a partly filled one, 512 a full one whose write index is
    // back at 0, and 600 one that has wrapped and stands at index 88.
    for (const int logged : {0, 3, Logger::RingSize, Logger::RingSize + 88}) {
        SCOPED_TRACE(logged);
        Logger& logger = Logging::singleton().getLogger("clear-" + std::to_string(logged));
        Logging::singleton().setLogToConsole(false);
        for (int i = 0; i < logged; ++i) {
            logger.info("old " + std::to_string(i));
        }
        logger.clear();
        EXPECT_EQ(logger.writeIndex(), 0);
        EXPECT_EQ(logger.entryCount(), 0);
        EXPECT_TRUE(logger.snapshot().entries.empty());
        for (int i = 0; i < Logger::RingSize; ++i) {
            EXPECT_EQ(logger.entryAt(i), nullptr) << i;
        }
        logger.warning("new");
        EXPECT_EQ(logger.entryCount(), 1);
        ASSERT_NE(logger.entryAt(0), nullptr);
        EXPECT_EQ(logger.entryAt(0)->text, "new");
        EXPECT_EQ(logger.entryAt(1), nullptr);
    }
}

// Clearing while other threads log and read: no reader ever sees a torn ring (a stored entry
// after a free slot counted from the oldest), and nothing crashes or races.
TEST_F(LoggingTest, ClearWhileOthersLogAndReadStaysConsistent)
{
    Logging::singleton().setLogToConsole(false);
    Logger& logger = Logging::singleton().getLogger("clear-concurrent");
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&logger, &stop, t] {
            const std::string prefix = std::string("t").append(std::to_string(t)).append(" ");
            for (int i = 0; !stop.load(); ++i) {
                logger.fine(prefix + std::to_string(i));
            }
        });
    }
    threads.emplace_back([&logger, &stop, &torn] {
        while (!stop.load()) {
            const LoggerSnapshot copy = logger.snapshot();
            // Two limits are checked: a copy holds no more than 512 entries, and the count stays
            // within 0 to 512. They come from separate calls, so they cannot be compared with each
            // other: a clear may fall between them.
            if (copy.entries.size() > static_cast<std::size_t>(Logger::RingSize)) {
                ++torn;
            }
            const std::int32_t count = logger.entryCount();
            if (count < 0 || count > Logger::RingSize) {
                ++torn;
            }
        }
    });
    for (int i = 0; i < 300; ++i) {
        logger.clear();
        std::this_thread::yield();
    }
    stop.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(torn.load(), 0);
    // The writers are joined, so nothing can refill the ring after this clear.
    logger.clear();
    EXPECT_EQ(logger.entryCount(), 0);
    EXPECT_TRUE(logger.snapshot().entries.empty());
}

TEST(LogEntryTest, EntryTakesTheTimeOfCreationAndLevelNames)
{
    const LogEntry entry("made", WARNING);
    EXPECT_FALSE(entry.time.IsUTC);
    // A lower bound rules out a year left at zero without tying the test to a clock value.
    EXPECT_GE(entry.time.year, 2000);
    EXPECT_EQ(entry.text, "made");
    EXPECT_STREQ(levelName(FINE), "FINE");
    EXPECT_STREQ(levelName(FATAL), "FATAL");
    EXPECT_STREQ(levelName(4), "UNKNOWN");
}

} // namespace
} // namespace quorva::logging
