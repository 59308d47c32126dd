// The server log view with a protocol client connected to a real camera server, both in this
// process, on free loopback ports.
#include "configclient/windows/serverlog/View.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTextEdit>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "client/Client.h"
#include "configclient/windows/serverlog/LogLine.h"
#include "server/Server.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/support/ConnectWithRetries.h"
#include "vision/com/ConnectionTester.h"
#include "vision/logging/Logger.h"
#include "vision/logging/Logging.h"

using dolvane::windows::serverlog::View;
using quorva::com::client::Client;

namespace {

// Runs the server log view against a camera server in the same process. Both share the Logging
// singleton, so serverLines can read the lines the view ought to show straight from the server's
// logger. changeAnalyzerConfig makes the server log one known line and waits for it, after which
// the tests look at whether the view has followed. The singleton outlives each test's server, so
// earlier entries may still be there and counts are taken from the logger rather than fixed.
QStringList shownLines(const View& view)
{
    const QString text = view.text()->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Counts lines whose whole message is the text. The time and level before it play no part, and a
// longer message that ends in the same words isn't counted.
int countOf(const QStringList& lines, const QString& text)
{
    int n = 0;
    for (const QString& line : lines) {
        n += line.endsWith(QStringLiteral("): ") + text) ? 1 : 0;
    }
    return n;
}

// The lines the server's own logger holds, as the view shows them.
QStringList serverLines(const std::string& loggerName)
{
    QStringList lines;
    // Works on a copy, so entries logged during the loop don't join the result.
    const auto copy = quorva::logging::Logging::singleton().getLogger(loggerName).snapshot();
    for (const auto& entry : copy.entries) {
        lines.push_back(dolvane::windows::serverlog::formatLogLine(entry));
    }
    return lines;
}

} // namespace

class ServerLogViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void streamingFollowsTheUpdateBox();
    void reconnectSwitchesStreamingOnAgainWithEachLineOnce();

private:
    void connectClient();
    void showLogger(View& view, const QString& name);
    void changeAnalyzerConfig();

    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    // The client is given a plain pointer to it, so it has to outlive the client.
    std::unique_ptr<quorva::com::ConnectionTester> m_tester;
    std::unique_ptr<Client> m_client;
    // Raised before each change, so the first one sends 101 and no configuration equals the one
    // before. It runs on across the tests.
    int m_minPolygonSize = 100;
};

void ServerLogViewTest::initTestCase()
{
    quorva::logging::Logging::singleton().setLogToConsole(false);
}

void ServerLogViewTest::init()
{
    m_server = std::make_unique<dolvane::test::InProcessServer>();
    m_tester = std::make_unique<quorva::com::ConnectionTester>(std::chrono::milliseconds(500));
    m_client = std::make_unique<Client>(m_tester.get());
}

void ServerLogViewTest::cleanup()
{
    // The connection is ended first, while server and tester are still there; the tester goes
    // last.
    m_client->disconnect();
    m_client.reset();
    m_server.reset();
    m_tester.reset();
}

void ServerLogViewTest::connectClient()
{
    QVERIFY(quorva::test::connectWithRetries(*m_client, m_server->port()));
}

void ServerLogViewTest::showLogger(View& view, const QString& name)
{
    // findText returns -1 for a logger not in the box, and the failure then prints its name.
    const int index = view.loggerBox()->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    view.loggerBox()->setCurrentIndex(index);
    QCOMPARE(view.currentLogger(), index);
}

void ServerLogViewTest::changeAnalyzerConfig()
{
    const int before = countOf(serverLines("Analysis"), QStringLiteral("Config changed."));
    // Starts from the configuration the client holds, so a single field differs.
    quorva::analysis::AnalyzerConfig config = m_client->analyzerConfig();
    config.MinPolygonSize = ++m_minPolygonSize;
    m_client->setAnalyzerConfig(config);
    // The server's analyzer takes it on the server's message thread.
    QTRY_COMPARE(countOf(serverLines("Analysis"), QStringLiteral("Config changed.")), before + 1);
}

void ServerLogViewTest::streamingFollowsTheUpdateBox()
{
    View view(*m_client);
    QVERIFY(!view.updateBox()->isEnabled());
    QVERIFY(!view.updateBox()->isChecked());
    view.updateBox()->setChecked(true); // as while disconnected: nothing is sent
    QCoreApplication::processEvents();
    QVERIFY(!view.isStreaming());
    view.updateBox()->setChecked(false);

    connectClient();
    QTRY_VERIFY(view.updateBox()->isEnabled());
    QVERIFY(!view.isStreaming());
    QCOMPARE(view.loggerBox()->count(), 0);

    view.updateBox()->setChecked(true);
    QTRY_VERIFY(view.isStreaming());
    QTRY_VERIFY(view.loggerBox()->findText(QStringLiteral("Analysis")) >= 0);
    // The view picks the first logger by itself, which needn't be the one wanted here, so the test
    // chooses by name.
    QCOMPARE(view.loggerBox()->currentIndex(), 0);
    showLogger(view, QStringLiteral("Analysis"));

    changeAnalyzerConfig();
    // The whole text is compared, so entries logged before streaming began have to be shown as
    // well.
    QTRY_COMPARE(shownLines(view), serverLines("Analysis"));
    const int shown = countOf(shownLines(view), QStringLiteral("Config changed."));
    QVERIFY(shown >= 1);

    view.updateBox()->setChecked(false);
    // Waits for the switch to take effect before the text is copied; a push still under way could
    // otherwise change it afterwards.
    QTRY_VERIFY(!view.isStreaming());
    const QStringList before = shownLines(view);
    changeAnalyzerConfig();
    // Pushes would arrive well within this time; with streaming off there are none.
    QTest::qWait(300);
    // The server has logged another line by now, as changeAnalyzerConfig waits for it, yet the
    // view stays as it was.
    QCOMPARE(shownLines(view), before);
    // Shows that the silence comes from the update box and not from a lost connection.
    QVERIFY(m_client->state() == Client::Connected);

    // Unchecking again while disconnected sends nothing and changes nothing.
    m_client->disconnect();
    QTRY_VERIFY(!view.updateBox()->isEnabled());
    QCOMPARE(shownLines(view), before);
}

void ServerLogViewTest::reconnectSwitchesStreamingOnAgainWithEachLineOnce()
{
    View view(*m_client);
    connectClient();
    QTRY_VERIFY(view.updateBox()->isEnabled());
    view.updateBox()->setChecked(true);
    QTRY_VERIFY(view.isStreaming());
    QTRY_VERIFY(view.loggerBox()->findText(QStringLiteral("Analysis")) >= 0);
    showLogger(view, QStringLiteral("Analysis"));
    changeAnalyzerConfig();
    QTRY_COMPARE(shownLines(view), serverLines("Analysis"));

    m_client->disconnect();
    QTRY_VERIFY(!view.updateBox()->isEnabled());
    QVERIFY(!view.isStreaming());
    // The box keeps the user's choice while disconnected, and that is what switches streaming on
    // again below.
    QVERIFY(view.updateBox()->isChecked());

    connectClient();
    QTRY_VERIFY(view.isStreaming());
    // The new connection starts at the first logger again, so the test has to choose its own once
    // more.
    QCOMPARE(view.loggerBox()->currentIndex(), 0);
    showLogger(view, QStringLiteral("Analysis"));
    changeAnalyzerConfig();
    changeAnalyzerConfig();
    const int logged = countOf(serverLines("Analysis"), QStringLiteral("Config changed."));
    // An entry that came both with the logger's copy and as a push would make this count too high,
    // a missed one too low.
    QTRY_COMPARE(countOf(shownLines(view), QStringLiteral("Config changed.")), logged);
    // Equal counts could still hide a wrong order or another line doubled.
    QCOMPARE(shownLines(view), serverLines("Analysis"));
}

QTEST_MAIN(ServerLogViewTest)
#include "ServerLogViewTest.moc"
