// The client log view on a registry of the test's own.
#include "configclient/windows/log/View.h"

#include <QComboBox>
#include <QTest>
#include <QTextEdit>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "configclient/windows/log/LogText.h"
#include "vision/logging/Logger.h"
#include "vision/logging/Logging.h"

using dolvane::windows::log::View;
using quorva::logging::Logger;
using quorva::logging::Logging;

namespace {

// Drives the client log view on a Logging registry that init makes afresh, so entries of one test
// can't turn up in the next. The tests log through Logger, let the event loop run, and compare the
// text widget's content with what was logged. The helpers split that content into lines, message
// texts and trailing numbers, with an empty widget giving no lines rather than one empty line. Two
// tests log from a worker thread, one of them while the shown logger is being reloaded.
QStringList shownLines(const View& view)
{
    const QString text = view.text()->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The text of each shown line after the level: "> time (LEVEL): text" gives text.
QStringList shownTexts(const View& view)
{
    QStringList texts;
    for (const QString& line : shownLines(view)) {
        // The 3 skips the separator itself. A line without it gives index -1, so the text then
        // starts at the third character.
        texts.push_back(line.mid(line.indexOf(QStringLiteral("): ")) + 3));
    }
    return texts;
}

// Both bounds are included: first 188 and last 699 give 512 texts. With last below first, as for
// nothing logged, the list is empty.
QStringList numbered(const QString& prefix, int first, int last)
{
    QStringList texts;
    for (int i = first; i <= last; ++i) {
        texts.push_back(prefix + QString::number(i));
    }
    return texts;
}

// Logs the same texts that numbered() returns for the same arguments, which is what lets the tests
// compare the two.
void logNumbered(Logger& logger, const std::string& prefix, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        logger.info(prefix + std::to_string(i));
    }
}

// Numbers at the end of each line, or -1.
QList<int> numbersOf(const QStringList& texts)
{
    QList<int> numbers;
    for (const QString& text : texts) {
        bool ok = false;
        // "entry 42" gives 42. Without a space lastIndexOf returns -1, and the whole text is
        // parsed.
        const int n = text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1).toInt(&ok);
        numbers.push_back(ok ? n : -1);
    }
    return numbers;
}

} // namespace

class LogViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reloadShowsTheRingOldestFirst_data();
    void reloadShowsTheRingOldestFirst();
    void choosingAnotherLoggerReplacesTheText();
    void entriesOfOtherLoggersAreNotShown();
    void entriesFromAWorkerAppearOnceInOrder();
    void entriesDuringReloadsAreNeitherLostNorDoubled();
    void newLoggerLeavesTheShownOneShown();
    void firstLoggerOfAnEmptyRegistryIsShown();
    void keepsAtMostTheLineCap();

private:
    // Each test's View is a local built on this registry, so it is gone before cleanup releases
    // the registry.
    std::unique_ptr<Logging> m_registry;
};

void LogViewTest::init()
{
    m_registry = std::make_unique<Logging>();
    // Some tests log many thousands of entries, which would flood the test output.
    m_registry->setLogToConsole(false);
}

void LogViewTest::cleanup()
{
    m_registry.reset();
}

void LogViewTest::reloadShowsTheRingOldestFirst_data()
{
    QTest::addColumn<int>("logged");
    QTest::addColumn<int>("firstShown");
    QTest::newRow("ring not wrapped") << 3 << 0;
    QTest::newRow("ring exactly full") << 512 << 0;
    // The ring keeps 512 entries: of the numbers 0 to 699 the oldest 188 are overwritten, so the
    // text starts at 188.
    QTest::newRow("ring wrapped") << 700 << 700 - 512;
}

void LogViewTest::reloadShowsTheRingOldestFirst()
{
    QFETCH(int, logged);
    QFETCH(int, firstShown);
    Logger& logger = m_registry->getLogger("Client");
    // Logging comes before the view exists, so the text can only come from the logger's ring, not
    // from entries passed on live.
    logNumbered(logger, "entry ", 0, logged - 1);
    View view(*m_registry, nullptr);
    QTRY_COMPARE(view.loggerBox()->count(), 1);
    QCOMPARE(shownTexts(view), numbered("entry ", firstShown, logged - 1));
}

void LogViewTest::choosingAnotherLoggerReplacesTheText()
{
    logNumbered(m_registry->getLogger("Client"), "client ", 0, 2);
    logNumbered(m_registry->getLogger("Database"), "database ", 0, 1);
    View view(*m_registry, nullptr);
    QTRY_COMPARE(view.loggerBox()->count(), 2);
    QCOMPARE(view.loggerBox()->itemText(0), QStringLiteral("Client"));
    QCOMPARE(view.loggerBox()->itemText(1), QStringLiteral("Database"));
    QCOMPARE(shownTexts(view), numbered("client ", 0, 2));

    // The text is compared without waiting: it must be replaced by the time setCurrentIndex
    // returns.
    view.loggerBox()->setCurrentIndex(1);
    QCOMPARE(view.currentLogger(), 1);
    QCOMPARE(shownTexts(view), numbered("database ", 0, 1));
    view.loggerBox()->setCurrentIndex(0);
    QCOMPARE(shownTexts(view), numbered("client ", 0, 2));
}

void LogViewTest::entriesOfOtherLoggersAreNotShown()
{
    Logger& client = m_registry->getLogger("Client");
    Logger& other = m_registry->getLogger("Other");
    View view(*m_registry, nullptr);
    QTRY_COMPARE(view.loggerBox()->count(), 2);
    // The other logger writes first, so an entry shown by mistake would be expected ahead of the
    // awaited one, and the comparison covers the whole text.
    other.info("not shown");
    client.info("shown 0");
    QTRY_COMPARE(shownTexts(view), QStringList{"shown 0"});
    other.info("not shown either");
    client.info("shown 1");
    // The extra parentheses keep the preprocessor from splitting the list at its comma.
    QTRY_COMPARE(shownTexts(view), (QStringList{"shown 0", "shown 1"}));
}

void LogViewTest::entriesFromAWorkerAppearOnceInOrder()
{
    Logger& logger = m_registry->getLogger("Client");
    View view(*m_registry, nullptr);
    QTRY_COMPARE(view.loggerBox()->count(), 1);
    // 1000 entries are more than the ring holds, so the full set can only be shown if entries are
    // passed on as they are logged.
    std::thread worker([&] { logNumbered(logger, "worker ", 0, 999); });
    // The GUI thread keeps handling the posted events while the worker logs.
    QTRY_VERIFY_WITH_TIMEOUT(shownLines(view).size() >= 1000, 20000);
    worker.join();
    // Gives a doubled entry time to arrive; the wait above ends as soon as 1000 lines are there.
    QTest::qWait(50);
    QCOMPARE(shownTexts(view), numbered("worker ", 0, 999));
    for (const QString& line : shownLines(view)) {
        QVERIFY2(line.startsWith("> ") && line.contains(" (INFO): worker "), qPrintable(line));
    }
}

void LogViewTest::entriesDuringReloadsAreNeitherLostNorDoubled()
{
    Logger& logger = m_registry->getLogger("Client");
    m_registry->getLogger("Other").info("other");
    View view(*m_registry, nullptr);
    QTRY_COMPARE(view.loggerBox()->count(), 2);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        logNumbered(logger, "entry ", 0, 19999);
        // Set after the last entry, so the loop below keeps reloading for as long as the worker
        // logs.
        done.store(true);
    });
    // Reload the shown logger again and again while the worker logs: each reload must continue
    // exactly where its copy of the ring ends.
    int reloads = 0;
    while (!done.load()) {
        view.onLogChanged(0);
        // Lets entries posted by the worker reach the view between reloads, so that both paths
        // mix.
        QCoreApplication::processEvents();
        ++reloads;
    }
    worker.join();
    // No reload follows these 100 entries, so they must be added behind the last copy; number
    // 20099 then marks the end.
    logNumbered(logger, "entry ", 20000, 20099);
    QTRY_VERIFY(shownTexts(view).endsWith(QStringLiteral("entry 20099")));
    // The text is the last reload's copy of the ring followed by every later entry once.
    const QList<int> numbers = numbersOf(shownTexts(view));
    // However early the last reload came, its copy and the later entries together make at least a
    // full ring, as 20100 were logged.
    QVERIFY(numbers.size() >= 512);
    for (int i = 1; i < numbers.size(); ++i) {
        // 700 followed by 702 means a lost entry, 700 followed by 700 a doubled one.
        QVERIFY2(numbers[i] == numbers[i - 1] + 1,
                 qPrintable(QStringLiteral("line %1 shows entry %2 after entry %3")
                                .arg(i)
                                .arg(numbers[i])
                                .arg(numbers[i - 1])));
    }
    // Had the worker finished before the first reload, the test would have shown nothing about
    // reloads.
    QVERIFY(reloads > 0);
}

void LogViewTest::newLoggerLeavesTheShownOneShown()
{
    m_registry->getLogger("Client").info("client");
    Logger& database = m_registry->getLogger("Database");
    database.info("database 0");
    View view(*m_registry, nullptr);
    QTRY_COMPARE(view.loggerBox()->count(), 2);
    // The second logger is chosen so that a fall back to index 0 when the list grows would be
    // noticed.
    view.loggerBox()->setCurrentIndex(1);
    QCOMPARE(shownTexts(view), QStringList{"database 0"});

    m_registry->getLogger("Recorder").info("recorder");
    QTRY_COMPARE(view.loggerBox()->count(), 3);
    QCOMPARE(view.loggerBox()->itemText(2), QStringLiteral("Recorder"));
    database.info("database 1");
    QTRY_COMPARE(shownTexts(view), (QStringList{"database 0", "database 1"}));
    QCOMPARE(view.loggerBox()->currentIndex(), 1);
    QCOMPARE(view.currentLogger(), 1);
}

void LogViewTest::firstLoggerOfAnEmptyRegistryIsShown()
{
    View view(*m_registry, nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(view.loggerBox()->count(), 0);
    Logger& logger = m_registry->getLogger("Client");
    // Both entries are logged before events run again, so the view learns of the logger and its
    // entries together and must still show each once.
    logger.info("first");
    logger.info("second");
    QTRY_COMPARE(view.loggerBox()->count(), 1);
    QTRY_COMPARE(shownTexts(view), (QStringList{"first", "second"}));
}

void LogViewTest::keepsAtMostTheLineCap()
{
    Logger& logger = m_registry->getLogger("Client");
    View view(*m_registry, nullptr);
    QTRY_COMPARE(view.loggerBox()->count(), 1);
    const int logged = dolvane::windows::log::MaxLogLines + 250;
    for (int i = 0; i < logged; ++i) {
        logger.info("line " + std::to_string(i));
        // Handling events now and then keeps the posted entries from piling up until the end.
        if (i % 1000 == 0) {
            QCoreApplication::processEvents();
        }
    }
    QTRY_VERIFY(shownTexts(view).endsWith(QStringLiteral("line ") + QString::number(logged - 1)));
    const QStringList texts = shownTexts(view);
    QCOMPARE(texts.size(), dolvane::windows::log::MaxLogLines);
    QCOMPARE(texts.first(), QStringLiteral("line 250"));
}

QTEST_MAIN(LogViewTest)
#include "LogViewTest.moc"
