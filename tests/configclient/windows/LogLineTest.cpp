// The shown form of a log entry, shared by the client's and the server's log windows.
#include "configclient/windows/serverlog/LogLine.h"

#include <QTest>

#include "client/gui/LogFormat.h"
#include "vision/logging/LogEntry.h"

using quorva::logging::LogEntry;
using quorva::util::DateTime;

// Checks, row by row, the line that formatLogLine builds from a LogEntry. Qt Test pairs
// formatsEntries_data with formatsEntries by name: the first fills a table, the second runs once
// for each row, builds an entry from the row's fields and compares the result with the expected
// line. An empty expected line marks a row whose date and time are left open, so only the start
// and end of its line are checked.
class LogLineTest : public QObject {
    Q_OBJECT
private slots:
    void formatsEntries_data();
    void formatsEntries();
};

void LogLineTest::formatsEntries_data()
{
    // The columns follow the argument order of DateTime::fromFields, smallest unit first, so a row
    // reads backwards: 42, 9, 5, 14, 27, 12, 2011 is 12/27/2011 14:05:09.042.
    QTest::addColumn<int>("millisecond");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("line");

    // The day is above 12, so a line with day and month swapped can't match.
    QTest::newRow("info, month first")
        << 42 << 9 << 5 << 14 << 27 << 12 << 2011 << 1 << QByteArray("Connecting to server...")
        << "> 12/27/2011 14:05:09.042 (INFO): Connecting to server...";
    QTest::newRow("fine, midnight, single digits padded")
        << 0 << 0 << 0 << 0 << 1 << 1 << 2012 << 0 << QByteArray("Disconnected from server.")
        << "> 01/01/2012 00:00:00.000 (FINE): Disconnected from server.";
    QTest::newRow("warning, last millisecond")
        << 999 << 59 << 59 << 23 << 31 << 12 << 1999 << 2 << QByteArray("w")
        << "> 12/31/1999 23:59:59.999 (WARNING): w";
    // All seven date and time fields differ, so swapping two of them changes the line.
    QTest::newRow("fatal") << 7 << 1 << 2 << 3 << 4 << 5 << 2026 << 3
                           << QByteArray("Error sending request. x")
                           << "> 05/04/2026 03:02:01.007 (FATAL): Error sending request. x";
    QTest::newRow("level above the known ones")
        << 1 << 1 << 1 << 1 << 1 << 1 << 2011 << 4 << QByteArray("odd")
        << "> 01/01/2011 01:01:01.001 (UNKNOWN): odd";
    QTest::newRow("negative level") << 1 << 1 << 1 << 1 << 1 << 1 << 2011 << -1 << QByteArray("odd")
                                    << "> 01/01/2011 01:01:01.001 (UNKNOWN): odd";
    // The literal is split because a hex escape takes in every hex digit after it, and the e of
    // the next part would be one.
    QTest::newRow("text bytes taken as Latin-1")
        << 5 << 6 << 7 << 8 << 9 << 10 << 2011 << 1
        << QByteArray("Gr\xfc\xdf"
                      "e \xe9")
        << QString::fromUtf8("> 10/09/2011 08:07:06.005 (INFO): Grüße é");
    QTest::newRow("markup stays text")
        << 5 << 6 << 7 << 8 << 9 << 10 << 2011 << 1 << QByteArray("<b>bold</b> & <img src=x>")
        << "> 10/09/2011 08:07:06.005 (INFO): <b>bold</b> & <img src=x>";
    // The space after the colon stays even when no text follows it.
    QTest::newRow("empty text") << 5 << 6 << 7 << 8 << 9 << 10 << 2011 << 1 << QByteArray()
                                << "> 10/09/2011 08:07:06.005 (INFO): ";
    // A server can send any field values; they are shown, never overflow the formatter.
    QTest::newRow("extreme fields from a peer") << 2147483647 << 0 << 0 << 0 << 1 << -2147483647 - 1
                                                << 2147483647 << 1 << QByteArray("x") << QString();
}

void LogLineTest::formatsEntries()
{
    QFETCH(int, millisecond);
    QFETCH(int, second);
    QFETCH(int, minute);
    QFETCH(int, hour);
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, level);
    QFETCH(QByteArray, text);
    QFETCH(QString, line);

    const LogEntry entry(
        DateTime::fromFields(millisecond, second, minute, hour, day, month, year, false), level,
        std::string(text.constData(), static_cast<std::size_t>(text.size())));
    const QString shown = dolvane::windows::serverlog::formatLogLine(entry);
    // Only the row with extreme fields gets here; its level 1 and text x give the fixed ending.
    if (line.isEmpty()) {
        QVERIFY(shown.startsWith("> "));
        QVERIFY(shown.endsWith(" (INFO): x"));
    } else {
        QCOMPARE(shown, line);
    }
}

QTEST_GUILESS_MAIN(LogLineTest)
#include "LogLineTest.moc"
