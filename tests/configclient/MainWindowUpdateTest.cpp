// The main window's update check slots and exit, with the update check against a fake update
// service on loopback.
#include "configclient/MainWindow.h"

#include <QAction>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "configclient/Actions.h"
#include "configclient/statusbar/StatusBar.h"
#include "configclient/update/Server.h"
#include "configclient/update/UpdateServerInstance.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/ProgramSession.h"
#include "tests/configclient/update/VersionQueryGate.h"
#include "tests/support/ClosedPort.h"
#include "tests/updateclient/FakeUpdateService.h"
#include "vision/logging/Logging.h"

using dolvane::Actions;
using dolvane::MainWindow;
using kelm::test::FakeUpdateService;
using kelm::test::HttpRequest;

namespace {

// Writes the address, port and proxy choice into the same QSettings store the program uses. The
// callers do this before createUpdateServer(), and the session clears the store again at the end
// of each test, so a port does not leak into the next one.
void useService(std::uint16_t port)
{
    QSettings settings;
    settings.setValue("braksoserver/address", QStringLiteral("127.0.0.1"));
    settings.setValue("braksoserver/port", port);
    settings.setValue("ProxyServer/useIEConnectionSettings", false);
}

// Searches a snapshot of the loggers for an entry whose whole text equals the argument. A message
// that merely contains it does not count, so callers have to spell out the full line, numbers
// included.
bool logged(const std::string& text)
{
    for (const auto& logger : quorva::logging::Logging::singleton().snapshot().loggers) {
        for (const auto& entry : logger.entries) {
            if (entry.text == text) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Each test runs between m_session.start() and m_session.end(), so it begins with empty settings
// and no recorded boxes. Tests that need an update server first point the settings at a port and
// then create it themselves.
class MainWindowUpdateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Environment names are case-sensitive, so both spellings are removed. A proxy taken from
        // the environment could otherwise receive the requests meant for 127.0.0.1.
        for (const char* name :
             {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
            unsetenv(name);
        }
    }
    void init() { m_session.start(); }
    void cleanup() { m_session.end(); }

    void failedCheckIsReported_data()
    {
        QTest::addColumn<bool>("askedByUser");
        QTest::newRow("from the Update action") << true;
        QTest::newRow("from the timer slot") << false;
    }

    void failedCheckIsReported()
    {
        QFETCH(bool, askedByUser);
        useService(quorva::test::closedPort());
        dolvane::createUpdateServer();
        MainWindow& window = MainWindow::singleton();
        if (askedByUser) {
            Actions::singleton().updateAction->trigger();
        } else {
            window.on_updateTimer_timeout();
        }
        const QString text = QStringLiteral("No connection to the update server.");
        // The check ends asynchronously, so the status text is polled while events are processed.
        // Both ways of starting the check must show it; only the one asked for by the user also
        // opens a box.
        QTRY_COMPARE_WITH_TIMEOUT(window.mainStatusBar()->currentMessage(), text, 20000);
        const QStringList expected =
            askedByUser ? QStringList{"information: Software update: " + text} : QStringList{};
        QCOMPARE(m_session.prompter()->lines(), expected);
    }

    void foundVersionIsReported_data()
    {
        QTest::addColumn<bool>("askedByUser");
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("boxText"); // empty: no box

        const QString newer = QStringLiteral("Quorva 9.0.0 Build 42 is available.");
        QTest::newRow("newer, asked")
            << true << 9 << newer << newer + "\n\nFixes\n\nDownload: https://example.invalid/q.zip";
        QTest::newRow("newer, timer") << false << 9 << newer << "";
        // The service answers 1.0.0 Build 42 here, yet the box must name 1.7.0 Build 20111227:
        // when nothing newer exists, the text does not repeat the version received.
        QTest::newRow("not newer, asked") << true << 1 << ""
                                          << "Quorva 1.7.0 Build 20111227 is the newest version.";
        QTest::newRow("not newer, timer") << false << 1 << ""
                                          << "";
    }

    void foundVersionIsReported()
    {
        QFETCH(bool, askedByUser);
        QFETCH(int, major);
        QFETCH(QString, statusText);
        QFETCH(QString, boxText);
        FakeUpdateService service;
        // The row's major number is captured by value and becomes the first part of the version: 9
        // gives "9.0.0 Build 42", which counts as newer, and 1 gives 1.0.0, which does not.
        service.setHandler("zentu:getVersionInfo2", [major](const HttpRequest&) {
            return FakeUpdateService::versionInfo("BRAKSO-SUCCESS", major, 0, 0, 42,
                                                  "https://example.invalid/q.zip", "zip-secret",
                                                  "Fixes");
        });
        useService(service.port());
        dolvane::createUpdateServer();
        MainWindow& window = MainWindow::singleton();
        // The spy is attached before the check starts, so the finishing signal cannot be missed.
        // Once it has been counted, the status text and boxes are compared without further
        // waiting.
        QSignalSpy finished(dolvane::updateServer(),
                            &kelm::update::qt::Server::updateCheckFinished);
        window.on_update_triggered(askedByUser);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(window.mainStatusBar()->currentMessage(), statusText);
        const QStringList expected = boxText.isEmpty()
                                         ? QStringList{}
                                         : QStringList{"information: Software update: " + boxText};
        QCOMPARE(m_session.prompter()->lines(), expected);
        // The download's password is never shown.
        QVERIFY(!m_session.prompter()->lines().join('\n').contains("zip-secret"));
    }

    void closingTheProgramDuringAStalledCheck()
    {
        FakeUpdateService service;
        // The handler keeps its own reference to the gate, so the gate lasts as long as either the
        // test or the handler needs it.
        auto gate = std::make_shared<dolvane::test::VersionQueryGate>();
        service.setHandler("zentu:getVersionInfo2",
                           [gate](const HttpRequest&) { return gate->wait(); });
        useService(service.port());
        dolvane::createUpdateServer();
        // This bound appears again in the log text expected below; the two numbers have to change
        // together.
        dolvane::updateServer()->setThreadWaitMillis(300);
        MainWindow::singleton();
        Actions::singleton().updateAction->trigger();
        // Teardown may start only once the query has reached the service. Otherwise the check
        // might not be stalled yet and the bound would not be exercised.
        QVERIFY(gate->waitForQuery());
        // A QPointer turns null when its object is deleted. It therefore shows that the thread
        // object outlives the update server it was found under, and later that it is gone.
        QPointer<QObject> thread(
            dolvane::updateServer()->findChild<QObject*>(QStringLiteral("checkUpdateThread")));
        QVERIFY(!thread.isNull());

        // The teardown returns after the bound; the check is left running, never terminated.
        dolvane::Program::tearDown();
        QCOMPARE(dolvane::updateServer(), nullptr);
        QVERIFY(!thread.isNull());
        QVERIFY(
            logged("The update check did not end within 300 ms; it is left to end on its own."));
        // Opening the gate lets the held query return and the check finish, after which the thread
        // object must disappear without any box. cleanup() then calls Program::tearDown() a second
        // time, so that call has to cope with a program already torn down.
        gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 20000);
        QCOMPARE(m_session.prompter()->lines(), QStringList{});
    }

    void exitActionClosesTheWindow()
    {
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Visibility is checked straight after the trigger with no wait, so the action has to
        // close the window synchronously.
        Actions::singleton().exitAction->trigger();
        QVERIFY(!window.isVisible());
    }

private:
    dolvane::test::ProgramSession m_session;
};

DOLVANE_TEST_MAIN(MainWindowUpdateTest)
#include "MainWindowUpdateTest.moc"
