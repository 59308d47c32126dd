/*
 * Exercises the client log view through Qt Test: row layout, level filters, the row cap, saving to
 * a file, the dock and logging from several threads. Tests write to the process-wide logger
 * "Client" and read the rows back from the view's list. New entries reach the list through a
 * posted event, so a test runs the event loop between logging and comparing. The logger and the
 * stored filter settings outlive a single test, so the logger is cleared before each one and the
 * filter test switches every level back on.
 */
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/testtool/RecordingPrompter.h"
#include "tests/testtool/TirselTestMain.h"
#include "testtool/windows/log/View.h"
#include "testtool/windows/log/Window.h"
#include "testtool/windows/serverlog/LogList.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/logging/Logger.h"
#include "vision/logging/Logging.h"

using quorva::logging::LogEntry;
using quorva::logging::Logger;
using quorva::logging::Logging;
using tirsel::test::PrompterScope;
using tirsel::windows::log::View;
using tirsel::windows::serverlog::LogList;

namespace {

// Looked up by name on each call, so tests, worker threads and the view all meet at one shared
// logger.
Logger& clientLogger()
{
    return Logging::singleton().getLogger("Client");
}

// Column 1 holds the message, column 0 the time. Hidden items would be counted too, so a filter
// test passes only when filtered rows are really absent from the list.
QStringList rowTexts(const LogList& list)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        texts << list.topLevelItem(i)->text(1);
    }
    return texts;
}

// fields follows the order of the file's Time element: 0 is milliseconds, 6 the year and 7 the UTC
// flag. The tests index it by these positions.
struct SavedEntry {
    std::int32_t fields[8];
    std::int32_t priority;
    std::string message;
};

// count is the number the file claims, while entries holds what was actually read. The index
// starts at -1 so that a value left unread stands out.
struct SavedLog {
    std::string name;
    std::int32_t index = -1;
    std::uint32_t count = 0;
    std::vector<SavedEntry> entries;
};

// Reads a log file back with the system's reader, element by element in their order.
SavedLog readLog(const QString& fileName)
{
    quorva::io::serialization::XmlReader reader;
    reader.setStrictNumbers(true);
    // The name goes through Qt's file name encoding, so the path names the same file that Qt's own
    // classes would open.
    reader.load(std::filesystem::path(QFile::encodeName(fileName).toStdString()));
    SavedLog log;
    reader.beginElement("QuorvaLog");
    reader.readString("Name", log.name);
    reader.readInt32("Index", log.index);
    reader.readUInt32("EntryCount", log.count);
    reader.beginElement("Entries");
    // EntryCount comes before the entries and drives this loop, so a count of 0 leaves the list
    // empty.
    for (std::uint32_t i = 0; i < log.count; ++i) {
        SavedEntry entry{};
        reader.beginElement("Entry");
        reader.beginElement("Time");
        // The order must match the indices of SavedEntry::fields, because the loop stores each
        // value by its position here.
        const char* names[] = {"Milliseconds", "Seconds", "Minutes", "Hours",
                               "Day",          "Month",   "Year",    "IsUTC"};
        for (int f = 0; f < 8; ++f) {
            reader.readInt32(names[f], entry.fields[f]);
        }
        // Closes Time only. Priority and Message are its siblings inside Entry.
        reader.endElement();
        reader.readInt32("Priority", entry.priority);
        reader.readString("Message", entry.message);
        reader.endElement();
        log.entries.push_back(entry);
    }
    reader.endElement();
    reader.endElement();
    return log;
}

} // namespace

class LogWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for each data row, so no row sees
    // entries logged by the one before.
    void init()
    {
        Logging::singleton().setLogToConsole(false);
        clientLogger().clear();
    }

    // Levels 0 to 3 have an icon. Level 7 lies outside them and must still give a row, only
    // without an icon.
    void rowShowsTimeTextAndLevelIcon_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("hasIcon");
        QTest::newRow("fine") << 0 << true;
        QTest::newRow("info") << 1 << true;
        QTest::newRow("warning") << 2 << true;
        QTest::newRow("fatal") << 3 << true;
        QTest::newRow("unknown level") << 7 << false;
    }
    void rowShowsTimeTextAndLevelIcon()
    {
        QFETCH(int, level);
        QFETCH(bool, hasIcon);
        LogList list;
        // The fields run from the smallest unit up: 5 minutes, 9 hours, day 27, month 12. Single
        // digits show the zero padding, so 7 milliseconds must appear as ".007".
        list.appendEntry(
            LogEntry(quorva::util::DateTime::fromFields(7, 7, 5, 9, 27, 12, 2011, false), level,
                     "text <b>not markup</b>"));
        QCOMPARE(list.topLevelItemCount(), 1);
        QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("12/27/2011 09:05:07.007"));
        QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("text <b>not markup</b>"));
        QCOMPARE(!list.topLevelItem(0)->icon(0).isNull(), hasIcon);
        QCOMPARE(list.headerItem()->text(0), QStringLiteral("Date/Time"));
        QCOMPARE(list.headerItem()->text(1), QStringLiteral("Message"));
    }

    // With five entries too many, the texts "0" to "4" are dropped from the top and "5" becomes
    // the first row.
    void listKeepsTheNewestRowsBeyondItsCap()
    {
        LogList list;
        for (int i = 0; i < LogList::MaxRows + 5; ++i) {
            list.appendEntry(LogEntry(std::to_string(i), 1));
        }
        QCOMPARE(list.topLevelItemCount(), LogList::MaxRows);
        QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("5"));
    }

    // Only entries of the logger "Client" logged after the view was built are shown, in order.
    void showsNewClientEntriesOnly()
    {
        // Already in the logger when the view is built, so it must not show up in the list.
        clientLogger().info("before");
        View view;
        clientLogger().info("one");
        Logging::singleton().getLogger("Other").info("other logger");
        clientLogger().warning("two");
        QCoreApplication::processEvents();
        QCOMPARE(rowTexts(*view.list()), QStringList({"one", "two"}));
    }

    void fineFilterHidesAndShowsRows()
    {
        View view;
        // Set explicitly because the view starts with the stored filter state.
        view.filterButton(0)->setChecked(true);
        clientLogger().fine("fine 1");
        clientLogger().info("info 1");
        QCoreApplication::processEvents();
        QCOMPARE(rowTexts(*view.list()), QStringList({"fine 1", "info 1"}));

        // Switching a filter takes effect at once: the next check runs without processing events.
        view.filterButton(0)->setChecked(false);
        QCOMPARE(rowTexts(*view.list()), QStringList({"info 1"}));
        // Logged while its level is hidden, but still kept by the logger, so it can come back
        // later.
        clientLogger().fine("fine 2");
        clientLogger().info("info 2");
        QCoreApplication::processEvents();
        QCOMPARE(rowTexts(*view.list()), QStringList({"info 1", "info 2"}));

        // The rows are restored in logging order: "fine 2" returns between "info 1" and "info 2"
        // rather than at the end.
        view.filterButton(0)->setChecked(true);
        QCOMPARE(rowTexts(*view.list()), QStringList({"fine 1", "info 1", "fine 2", "info 2"}));
    }

    // Entries queued before a refresh are in the refreshed ring: shown once, not twice.
    void refreshWithPendingEntriesShowsEachOnce()
    {
        View view;
        clientLogger().info("a");
        clientLogger().info("b");
        view.onInfoFilterUpdate(true); // refresh before the posted event is handled
        clientLogger().info("c");
        QCoreApplication::processEvents();
        QCOMPARE(rowTexts(*view.list()), QStringList({"a", "b", "c"}));
    }

    // The first view is destroyed at the end of the inner block, before the second is built, so
    // the state can only travel through storage. Levels 0 and 2 are left on, 1 and 3 off.
    void filtersSurviveARestart()
    {
        {
            View view;
            for (int level = 0; level < 4; ++level) {
                view.filterButton(level)->setChecked(level % 2 == 0);
            }
        }
        View again;
        for (int level = 0; level < 4; ++level) {
            QCOMPARE(again.filterButton(level)->isChecked(), level % 2 == 0);
        }
        // Switches every level on again, since views in later tests start from the same stored
        // state and expect their info and warning rows.
        for (int level = 0; level < 4; ++level) {
            again.filterButton(level)->setChecked(true);
        }
    }

    // The ring holds 512 entries, so the row with 600 checks that the oldest 88 are gone from the
    // file.
    void savedFileHoldsTheRingOldestFirst_data()
    {
        QTest::addColumn<int>("logged");
        QTest::addColumn<bool>("clearFirst");
        QTest::addColumn<int>("expected");
        QTest::newRow("3 entries") << 3 << false << 3;
        QTest::newRow("600 entries keep the newest 512") << 600 << false << 512;
        QTest::newRow("cleared") << 40 << true << 0;
    }
    void savedFileHoldsTheRingOldestFirst()
    {
        QFETCH(int, logged);
        QFETCH(bool, clearFirst);
        QFETCH(int, expected);
        QTemporaryDir dir;
        PrompterScope prompter;
        View view;
        for (int i = 0; i < logged; ++i) {
            // The level cycles through 0 to 3, which lets the check below derive it from the
            // entry's number.
            clientLogger().log(i % 4, "entry " + std::to_string(i));
        }
        if (clearFirst) {
            // Clearing must empty the logger's ring as well as the list, because the file saved
            // afterwards is expected to hold no entries.
            view.onClearLogPressed();
            QCOMPARE(view.list()->topLevelItemCount(), 0);
        }
        const QString name = dir.filePath(QStringLiteral("log file.wpn"));
        // Queued as the answer to the save dialog; without a queued name the dialog counts as
        // cancelled.
        prompter->saveNames.push_back(name);
        QVERIFY(view.onSaveLogPressed());
        QCOMPARE(prompter->saveDialogs.front(),
                 QStringList({"Save log to file", ".", "Quorva log files (*.wpn)"}));
        QVERIFY(prompter->boxes.empty());
        const SavedLog log = readLog(name);
        QCOMPARE(log.name, std::string("Client"));
        QCOMPARE(log.index, clientLogger().index());
        QCOMPARE(log.count, static_cast<std::uint32_t>(expected));
        QCOMPARE(static_cast<int>(log.entries.size()), expected);
        for (int i = 0; i < expected; ++i) {
            // Number of the oldest entry kept, plus the position. For 600 logged and 512 expected
            // this runs from 88 to 599; for 3 and 3 it runs from 0 to 2.
            const int number = logged - expected + i;
            QCOMPARE(log.entries[i].message, "entry " + std::to_string(number));
            QCOMPARE(log.entries[i].priority, number % 4);
            QCOMPARE(log.entries[i].fields[7], 0); // local time
            // The year is stored in full, not as two digits or as an offset.
            QVERIFY(log.entries[i].fields[6] >= 2000);
        }
        // Nothing but the file itself is left in the folder (written through a renamed copy).
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"log file.wpn"}));
    }

    void cancelledOrFailedSaveWritesNothing()
    {
        QTemporaryDir dir;
        PrompterScope prompter;
        View view;
        clientLogger().info("x");
        QVERIFY(!view.onSaveLogPressed()); // cancelled
        QVERIFY(prompter->boxes.empty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

        // The parent folders do not exist in the temporary folder, so the file cannot be created
        // and the save must report it in exactly one box.
        prompter->saveNames.push_back(dir.filePath(QStringLiteral("missing/folder/log.wpn")));
        QVERIFY(!view.onSaveLogPressed());
        QCOMPARE(prompter->boxes.size(), std::size_t(1));
        QCOMPARE(prompter->boxes.front().kind, QStringLiteral("critical"));
        QCOMPARE(prompter->boxes.front().title, QStringLiteral("Error"));
        QCOMPARE(prompter->boxes.front().text,
                 QStringLiteral("Error saving log: Couldn't save file."));
    }

    void windowIsTheLogDockTiedToItsAction()
    {
        QAction action;
        action.setCheckable(true);
        tirsel::windows::log::Window window(nullptr, &action);
        QCOMPARE(window.objectName(), QStringLiteral("LogWindow"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Log"));
        QCOMPARE(window.widget(), static_cast<QWidget*>(window.view()));
        window.show();
        QTRY_VERIFY(action.isChecked());
        // The action is checked at this point, so triggering it unchecks it, and that must hide
        // the window.
        action.trigger();
        QVERIFY(!window.isVisible());
    }

    // Threads log while the GUI thread refreshes and clears: afterwards the list shows every
    // entry of the ring exactly once, in logging order.
    void concurrentLoggingRefreshAndClearShowEachEntryOnce()
    {
        View view;
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            // t is captured by value because the loop goes on changing it. The prefix makes each
            // text unique across the threads, for example "t1 42", which the duplicate check at
            // the end relies on.
            threads.emplace_back([&stop, t] {
                const std::string prefix = std::string("t").append(std::to_string(t)).append(" ");
                for (int i = 0; !stop.load(); ++i) {
                    clientLogger().info(prefix + std::to_string(i));
                    if (i % 64 == 0) {
                        std::this_thread::yield();
                    }
                }
            });
        }
        for (int round = 0; round < 60; ++round) {
            // Rounds 0, 20 and 40 clear the log, the others refresh it, each time while entries
            // keep arriving.
            if (round % 20 == 0) {
                view.onClearLogPressed();
            } else {
                view.onInfoFilterUpdate(true);
            }
            QCoreApplication::processEvents();
        }
        // The threads must have ended before the snapshot below, otherwise the ring would move on
        // between the snapshot and the comparison.
        stop.store(true);
        for (std::thread& thread : threads) {
            thread.join();
        }
        view.onInfoFilterUpdate(true);
        QStringList expected;
        for (const LogEntry& entry : clientLogger().snapshot().entries) {
            expected << QString::fromStdString(entry.text);
        }
        // A later entry is added at the end, also when the full ring drops its oldest.
        clientLogger().info("last");
        // The expected rows are not trimmed, so the list may hold one row more than a full ring.
        expected << QStringLiteral("last");
        QCoreApplication::processEvents();
        QCOMPARE(rowTexts(*view.list()), expected);
        // A set drops duplicates, so equal sizes prove that no text occurs twice.
        QCOMPARE(QSet<QString>(expected.begin(), expected.end()).size(), expected.size());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
TIRSEL_TEST_MAIN(LogWindowTest)
#include "LogWindowTest.moc"
