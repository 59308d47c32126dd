/*
 * Checks the ring buffer behind a logger and the replacement of a whole set of loggers from a
 * snapshot. Entries are logged or restored in numbered order, so the text found at a position
 * shows which entries survived a wrap. Listener events are counted to tell logging apart from
 * restoring.
 */
#include "vision/logging/Logger.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vision/logging/Logging.h"

namespace {

using quorva::logging::LogEntry;
using quorva::logging::Logger;
using quorva::logging::Logging;

// A registry of its own: nothing here reaches the process-wide loggers or the console.
class LoggerMirrorTest : public ::testing::Test {
protected:
    // Turned off in the constructor, before a test can log its first line.
    LoggerMirrorTest() { mirror.setLogToConsole(false); }
    Logging mirror;
};

TEST_F(LoggerMirrorTest, EntryAtCountsFromTheOldestBeforeAndAfterWrapping)
{
    Logger& logger = mirror.getLogger("Camera");
    for (int i = 0; i < 300; ++i) {
        logger.info(std::string("e").append(std::to_string(i)));
    }
    EXPECT_EQ(logger.entryCount(), 300);
    EXPECT_EQ(logger.entryAt(0)->text, "e0");
    EXPECT_EQ(logger.entryAt(299)->text, "e299");
    EXPECT_EQ(logger.entryAt(300), nullptr);
    EXPECT_EQ(logger.entryAt(-1), nullptr);

    // After 600 entries in a ring of 512, the oldest 600 - 512 = 88 are overwritten, so position 0
    // reads e88 and position 511 reads e599.
    for (int i = 300; i < 600; ++i) {
        logger.info(std::string("e").append(std::to_string(i)));
    }
    EXPECT_EQ(logger.entryCount(), Logger::RingSize);
    EXPECT_EQ(logger.entryAt(0)->text, "e88"); // the oldest sits at the write index
    EXPECT_EQ(logger.entryAt(511)->text, "e599");
    EXPECT_EQ(logger.entryAt(512), nullptr);
}

TEST_F(LoggerMirrorTest, ReplaceLoggersRestoresRingsWithoutPublishing)
{
    struct Count : quorva::util::Listener<quorva::logging::LogEvent> {
        int events = 0;
        void onEvent(const quorva::logging::LogEvent&) override { ++events; }
    } count;
    mirror.addListener(&count);
    Logger& old = mirror.getLogger("Old");
    old.info("kept readable");

    quorva::logging::LoggingSnapshot state;
    state.logToConsole = true;
    quorva::logging::LoggerSnapshot full{"Full", 4, {}};
    for (int i = 0; i < 600; ++i) { // more than a ring: the newest 512 stay
        full.entries.push_back(LogEntry(std::string("f").append(std::to_string(i)), 1));
    }
    quorva::logging::LoggerSnapshot few{"Few", 9, {LogEntry("a", 0), LogEntry("b", 3)}};
    state.loggers = {full, few};
    mirror.replaceLoggers(state);
    // The snapshot asked for console output, so it is switched off again after the restore.
    mirror.setLogToConsole(false);

    EXPECT_EQ(count.events, 1); // only the entry logged before
    ASSERT_EQ(mirror.loggerCount(), 2);
    Logger& restoredFull = *mirror.loggerAt(0);
    EXPECT_EQ(restoredFull.name(), "Full");
    EXPECT_EQ(restoredFull.index(), 4);
    // A full ring has wrapped, so its next write goes to slot 0, where f88, the oldest kept entry,
    // sits. The index 4 comes from the snapshot and is independent of the position in the list.
    EXPECT_EQ(restoredFull.writeIndex(), 0);
    EXPECT_EQ(restoredFull.entryAt(0)->text, "f88");
    Logger& restoredFew = *mirror.loggerAt(1);
    EXPECT_EQ(restoredFew.writeIndex(), 2);
    EXPECT_EQ(restoredFew.entryAt(1)->level, 3);
    EXPECT_EQ(restoredFew.entryAt(2), nullptr);
    // A reference taken before the replacement still reads its old ring.
    EXPECT_EQ(old.entryAt(0)->text, "kept readable");
    // The listener is a local of this test and the registry is a fixture member that outlives it,
    // so it has to be taken out here.
    mirror.removeListener(&count);
}

} // namespace
