// The update check against a fake update service on loopback.
#include "configclient/update/Server.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "configclient/SettingsKeys.h"
#include "platform/kelm_qt/StringCipher.h"
#include "tests/configclient/update/VersionQueryGate.h"
#include "tests/support/ClosedPort.h"
#include "tests/updateclient/FakeUpdateService.h"
#include "vision/logging/Logger.h"
#include "vision/logging/Logging.h"

using kelm::test::FakeUpdateService;
using kelm::test::HttpRequest;
using kelm::update::qt::Server;

Q_DECLARE_METATYPE(std::shared_ptr<FakeUpdateService>)

namespace {

// The key under which the fake service finds its handler and counts its calls, so both must use
// this same name.
constexpr const char* VersionOperation = "zentu:getVersionInfo2";

// Points the stored settings at a service on the given port, over plain HTTP. Tests call it before
// they construct the Server that should use it.
void useService(std::uint16_t port, const QString& address = QStringLiteral("127.0.0.1"))
{
    QSettings settings;
    settings.setValue("braksoserver/address", address);
    settings.setValue("braksoserver/port", port);
    settings.setValue("braksoserver/ssl", false);
    // The system's settings would follow the environment's proxies; tests name theirs.
    settings.setValue("ProxyServer/useIEConnectionSettings", false);
}

// Every text any logger of the program holds.
QStringList loggedTexts()
{
    // Goes through all registered loggers and not just the update check's own, so that a text is
    // found wherever it was logged.
    QStringList texts;
    auto& registry = quorva::logging::Logging::singleton();
    for (const auto& logger : registry.snapshot().loggers) {
        for (const auto& entry : logger.entries) {
            texts.push_back(QString::fromStdString(entry.text));
        }
    }
    return texts;
}

} // namespace

class UpdateServerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void checkReportsItsOutcome_data();
    void checkReportsItsOutcome();
    void endpointFromTheSettings_data();
    void endpointFromTheSettings();
    void proxyFromTheSettings_data();
    void proxyFromTheSettings();
    void failedChecksAreCountedUntilASuccess();
    void failuresAreNotCountedWithoutAutocheck();
    void secondCheckFollowsTheRunningOne();
    void closingDuringAStalledCheckEndsWithinTheBound();
};

void UpdateServerTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // QSettings without arguments picks its store by these two names. With names of its own, the
    // test can clear the store in init() without touching the settings of the real program.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvaTests"));
    QCoreApplication::setApplicationName(QStringLiteral("dolvane_update_server_test"));
    // HTTP libraries read these variables in either case. A proxy set on the machine would
    // otherwise catch the calls meant for the loopback service.
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                             "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
        unsetenv(name);
    }
    quorva::logging::Logging::singleton().setLogToConsole(false);
}

void UpdateServerTest::init()
{
    // Runs before every test and every data row, so no address, proxy or error count is carried
    // over and unset keys have their defaults.
    QSettings().clear();
}

// The rows cross the kinds of answer with the two ways to run a check. An unknown status such as
// not found and a SOAP fault end in the same text, while a service that cannot be reached has a
// text without the prefix.
void UpdateServerTest::checkReportsItsOutcome_data()
{
    QTest::addColumn<bool>("serviceRuns");
    QTest::addColumn<QString>("status"); // empty: a SOAP fault
    QTest::addColumn<bool>("asynchronous");
    QTest::addColumn<QString>("failure"); // empty: the check finds a version

    const QString prefix = QStringLiteral("Error message from the update server: ");
    QTest::newRow("newer version, background thread") << true << "BRAKSO-SUCCESS" << true << "";
    QTest::newRow("newer version, calling thread") << true << "BRAKSO-SUCCESS" << false << "";
    QTest::newRow("database error")
        << true << "BRAKSO-DATABASEERROR" << true << prefix + "A database error occurred.";
    QTest::newRow("access denied")
        << true << "BRAKSO-ACCESSDENIED" << true << prefix + "Access denied!";
    QTest::newRow("not found") << true << "BRAKSO-NOTFOUND" << true
                               << prefix + "Unknown Error! Perhaps your connection was lost.";
    QTest::newRow("soap fault") << true << "" << true
                                << prefix + "Unknown Error! Perhaps your connection was lost.";
    QTest::newRow("no service, background thread")
        << false << "" << true << "No connection to the update server.";
    QTest::newRow("no service, calling thread")
        << false << "" << false << "No connection to the update server.";
}

// Runs one check per row and expects exactly one outcome signal, finished or failed, whichever way
// the check was run.
void UpdateServerTest::checkReportsItsOutcome()
{
    QFETCH(bool, serviceRuns);
    QFETCH(QString, status);
    QFETCH(bool, asynchronous);
    QFETCH(QString, failure);

    FakeUpdateService service;
    if (status.isEmpty()) {
        service.setHandler(VersionOperation, [](const HttpRequest&) {
            return FakeUpdateService::fault(std::string("SOAP-ENV:Server"), std::string("broken"),
                                            std::nullopt);
        });
    } else {
        const std::string statusText = status.toStdString();
        // The handler is called later, when statusText has gone out of scope, so it holds its own
        // copy.
        service.setHandler(VersionOperation, [statusText](const HttpRequest&) {
            return FakeUpdateService::versionInfo(statusText, 1, 8, 2, 20260101,
                                                  "https://example.invalid/q.zip", "zip-secret",
                                                  "Fixes");
        });
    }
    // In the rows without a service the fake one still runs, but the settings name a port where
    // nobody listens, so its handler is not reached.
    useService(serviceRuns ? service.port() : quorva::test::closedPort());

    Server server;
    QSignalSpy finished(&server, &Server::updateCheckFinished);
    QSignalSpy failed(&server, &Server::updateCheckFailed);
    QSignalSpy closed(&server, &Server::connectionClosed);
    bool onGuiThread = true;
    auto check = [&] { onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread(); };
    connect(&server, &Server::updateCheckFinished, this, check);
    connect(&server, &Server::updateCheckFailed, this, check);

    server.checkForUpdates(QStringLiteral("Quorva"), asynchronous);
    // Waiting for the sum ends the wait on either signal, so a wrong outcome fails at once in the
    // checks below and not after 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, 20000);
    // Gives a surplus signal time to arrive before the count is taken again.
    QTest::qWait(20);
    QCOMPARE(finished.count() + failed.count(), 1);
    QVERIFY(onGuiThread);
    // No failure signal counts as an empty text, which matches the empty failure column of the
    // successful rows. One comparison thus covers both cases and shows the real message when it
    // fails.
    const QString failureShown = failed.isEmpty() ? QString() : failed.first().at(0).toString();
    QCOMPARE(failureShown, failure);
    if (failure.isEmpty()) {
        QCOMPARE(finished.count(), 1);
        // The signal carries the seven values in the order in which they were given to
        // versionInfo() above.
        const QList<QVariant> values = finished.first();
        QCOMPARE(values.at(0).toInt(), 1);
        QCOMPARE(values.at(1).toInt(), 8);
        QCOMPARE(values.at(2).toInt(), 2);
        QCOMPARE(values.at(3).toInt(), 20260101);
        QCOMPARE(values.at(4).toString(), QStringLiteral("https://example.invalid/q.zip"));
        QCOMPARE(values.at(5).toString(), QStringLiteral("zip-secret"));
        QCOMPARE(values.at(6).toString(), QStringLiteral("Fixes"));
    }
    if (serviceRuns) {
        const auto queries = service.requests(VersionOperation);
        QCOMPARE(queries.size(), std::size_t{1});
        // The angle brackets make sure that the product name is the whole text of an XML element
        // and not part of a longer one.
        QVERIFY(queries[0].body.find(">Quorva<") != std::string::npos);
        // Every check closes the service again.
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(service.count("mosk:close"), std::size_t{1});
    }
}

void UpdateServerTest::endpointFromTheSettings_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("ssl");
    QTest::addColumn<QString>("endpoint"); // %1: the port

    QTest::newRow("https") << "localhost" << -1 << true << "https://localhost:%1";
    QTest::newRow("http") << "127.0.0.1" << -1 << false << "http://127.0.0.1:%1";
    QTest::newRow("no address") << "" << -1 << true << "127.0.0.1:80";
    QTest::newRow("no address, no port") << "" << 0 << false << "127.0.0.1:80";
    QTest::newRow("address that is no host") << "bad host" << -1 << false << "127.0.0.1:80";
}

void UpdateServerTest::endpointFromTheSettings()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(bool, ssl);
    QFETCH(QString, endpoint);
    const int usedPort = port < 0 ? quorva::test::closedPort() : port;
    useService(static_cast<std::uint16_t>(usedPort), address);
    // Has to come after useService(), which stores false for this key.
    QSettings().setValue("braksoserver/ssl", ssl);

    Server server;
    QSignalSpy refused(&server, &Server::connectionRefused);
    // The call itself reports the failure by its return value, and the signal has been sent by the
    // time it returns, so no waiting is needed.
    QVERIFY(!server.connectToUpdateServer(QString(), QString()));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(QString::fromStdString(server.connectionParameters().endpoint),
             endpoint.contains("%1") ? endpoint.arg(usedPort) : endpoint);
    QVERIFY(server.connectionParameters().userName.empty());
    QVERIFY(server.connectionParameters().password.empty());
}

// Three conditions decide whether the proxy is used: system settings off, proxy enabled, and an
// address given. The last three rows break one condition each. The user and password do not decide
// this, they just affect the authorization header.
void UpdateServerTest::proxyFromTheSettings_data()
{
    QTest::addColumn<bool>("useSystem");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("proxyAddress");
    QTest::addColumn<QString>("proxyUser");
    QTest::addColumn<bool>("storePassword"); // else bytes that are no enciphered password
    QTest::addColumn<QString>("keyPiece");   // the setting; empty: not set
    QTest::addColumn<bool>("proxyUsed");
    QTest::addColumn<QString>("authorization");

    // "proxyuser:proxypass" in Base64.
    const QString basic = QStringLiteral("Basic cHJveHl1c2VyOnByb3h5cGFzcw==");
    QTest::newRow("proxy with user and password") << false << true << "127.0.0.1"
                                                  << "proxyuser" << true << "" << true << basic;
    QTest::newRow("key piece from the settings")
        << false << true << "127.0.0.1"
        << "proxyuser" << true << "Kx7pQ2z" << true << basic;
    // The stored password is unreadable here too, but without a user nobody asks for it, and the
    // proxy is used without authorization.
    QTest::newRow("proxy without user: password not read") << false << true << "127.0.0.1"
                                                           << "" << false << "" << true << "";
    // A password that cannot be deciphered does not stop the connection: the proxy is still used
    // and the user name kept, but no authorization header is sent.
    QTest::newRow("proxy with an unreadable password") << false << true << "127.0.0.1"
                                                       << "proxyuser" << false << "" << true << "";
    QTest::newRow("proxy not enabled") << false << false << "127.0.0.1"
                                       << "proxyuser" << true << "" << false << "";
    QTest::newRow("empty proxy address") << false << true << ""
                                         << "proxyuser" << true << "" << false << "";
    QTest::newRow("system settings: proxy keys not read")
        << true << true << "127.0.0.1"
        << "proxyuser" << true << "" << false << "";
}

// The fake service stands in for the proxy: an HTTP call through a proxy names the real
// endpoint's absolute URL, which the test never resolves.
void UpdateServerTest::proxyFromTheSettings()
{
    QFETCH(bool, useSystem);
    QFETCH(bool, enabled);
    QFETCH(QString, proxyAddress);
    QFETCH(QString, proxyUser);
    QFETCH(bool, storePassword);
    QFETCH(QString, keyPiece);
    QFETCH(bool, proxyUsed);
    QFETCH(QString, authorization);

    FakeUpdateService proxy;
    // The direct way leads to a closed port, so a row that expects no proxy must fail to connect;
    // success would mean that the call went another way.
    const std::uint16_t direct = quorva::test::closedPort();
    useService(direct);
    QSettings settings;
    // Names under .invalid are reserved and do not resolve, so in these rows an answer can come
    // just through the proxy.
    if (proxyUsed) {
        settings.setValue("braksoserver/address", QStringLiteral("update.example.invalid"));
        settings.setValue("braksoserver/port", 8080);
    }
    settings.setValue("braksoserver/username", QStringLiteral("braksouser"));
    settings.setValue("ProxyServer/useIEConnectionSettings", useSystem);
    settings.setValue("ProxyServer/enabled", enabled);
    settings.setValue("ProxyServer/address", proxyAddress);
    settings.setValue("ProxyServer/port", proxy.port());
    settings.setValue("ProxyServer/username", proxyUser);
    if (!keyPiece.isEmpty()) {
        settings.setValue("braksoserver/keyPiece", keyPiece);
    }
    // The key is the key piece followed by the user name of the update server, not that of the
    // proxy. It must be put together as Server does it, or the password could not be read back.
    // Without a stored piece the default of the settings key takes its place.
    const QByteArray key =
        (keyPiece.isEmpty() ? dolvane::SettingsKeys::UpdateServer::keyPiece.defaultValue().toUtf8()
                            : keyPiece.toUtf8()) +
        "braksouser";
    settings.setValue("ProxyServer/password",
                      storePassword ? kelm::qt::encryptString(QStringLiteral("proxypass"), key)
                                    : QByteArray("not an enciphered text"));
    // Writes the values out before the Server is built, which reads them through its own settings
    // object.
    settings.sync();

    Server server;
    const bool connected = server.connectToUpdateServer(QString(), QString());
    const auto& parameters = server.connectionParameters();
    QCOMPARE(parameters.useSystemConnectionSettings, useSystem);
    if (!proxyUsed) {
        QVERIFY(!connected); // straight to the closed port
        // When one condition is missing, none of the proxy values is passed on, so a user or
        // password without a proxy does not reach the parameters.
        QVERIFY(parameters.proxyHost.empty());
        QCOMPARE(parameters.proxyPort, std::uint16_t{0});
        QVERIFY(parameters.proxyUserName.empty());
        QVERIFY(parameters.proxyPassword.empty());
        QCOMPARE(proxy.requests().size(), std::size_t{0});
        return;
    }
    QVERIFY(connected);
    QCOMPARE(QString::fromStdString(parameters.proxyHost), proxyAddress);
    QCOMPARE(parameters.proxyPort, proxy.port());
    QCOMPARE(QString::fromStdString(parameters.proxyUserName), proxyUser);
    // Connecting alone already sends this request, so the proxy can be checked before any update
    // check is made.
    const auto requests = proxy.requests("mosk:list");
    QVERIFY(!requests.empty());
    QCOMPARE(QString::fromStdString(requests[0].requestLine),
             QStringLiteral("POST http://update.example.invalid:8080 HTTP/1.1"));
    // In the rows without authorization the expected text is empty, and a missing header must
    // compare equal to it.
    QCOMPARE(QString::fromStdString(requests[0].header("Proxy-Authorization")), authorization);
    // Lets a whole check go through the proxy so that its log entries exist too, then searches
    // everything logged for the password in clear text.
    server.checkForUpdates(QStringLiteral("Quorva"), false);
    for (const QString& text : loggedTexts()) {
        QVERIFY2(!text.contains(QStringLiteral("proxypass")), qPrintable(text));
    }
}

// Follows the error count across two Server objects: the first one fails three times, the second
// reads the count from the settings and a successful check sets it back to 0.
void UpdateServerTest::failedChecksAreCountedUntilASuccess()
{
    FakeUpdateService service;
    useService(quorva::test::closedPort());
    {
        Server server;
        // After the cleared settings the automatic check is on by default, which counting depends
        // on. The flag below is off, and the failures are counted all the same.
        QVERIFY(server.autocheck());
        QVERIFY(!server.autocheckErrorCountEnabled());
        for (int i = 0; i < 3; ++i) {
            // Run on the calling thread, each check is over when the call returns, so the count is
            // exactly 3 after the loop.
            server.checkForUpdates(QStringLiteral("Quorva"), false);
        }
        QCOMPARE(QSettings().value("braksoserver/autocheckErrorCount").toUInt(), 3u);
    }
    useService(service.port());
    Server server;
    QCOMPARE(server.autocheckErrorCount(), 3u);
    QSignalSpy finished(&server, &Server::updateCheckFinished);
    server.checkForUpdates(QStringLiteral("Quorva"), false);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(QSettings().value("braksoserver/autocheckErrorCount").toUInt(), 0u);
}

void UpdateServerTest::failuresAreNotCountedWithoutAutocheck()
{
    useService(quorva::test::closedPort());
    QSettings().setValue("braksoserver/autocheck", false);
    // Starting from 2 shows both possible mistakes: counting would give 3 and a reset would give
    // 0.
    QSettings().setValue("braksoserver/autocheckErrorCount", 2u);
    Server server;
    QSignalSpy failed(&server, &Server::updateCheckFailed);
    server.checkForUpdates(QStringLiteral("Quorva"), false);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(QSettings().value("braksoserver/autocheckErrorCount").toUInt(), 2u);
}

// Two checks are started in a row while the service holds back its answer. The second must neither
// block the caller nor be dropped, it runs when the first has ended.
void UpdateServerTest::secondCheckFollowsTheRunningOne()
{
    FakeUpdateService service;
    auto gate = std::make_shared<dolvane::test::VersionQueryGate>();
    // The handler shares ownership of the gate, so the gate lives as long as the service can still
    // call the handler.
    service.setHandler(VersionOperation, [gate](const HttpRequest&) { return gate->wait(); });
    useService(service.port());
    Server server;
    QSignalSpy finished(&server, &Server::updateCheckFinished);
    server.checkForUpdates(QStringLiteral("Quorva"), true);
    // Waits until the query has reached the service. From here on the first check is surely
    // running when the second is asked for.
    QVERIFY(gate->waitForQuery());
    QThread* first = server.findChild<QThread*>(QStringLiteral("checkUpdateThread"));
    QVERIFY(first != nullptr);
    // Turns null when the thread object is deleted, which the end of the test waits for.
    QPointer<QThread> firstThread(first);

    // The GUI thread goes on while the first check waits for the service.
    server.checkForUpdates(QStringLiteral("Quorva"), true);
    QCoreApplication::processEvents();
    QCOMPARE(service.count(VersionOperation), std::size_t{0}); // the first is still unanswered
    gate->open();
    // The gate stays open, so the second query passes it without another open(). Two signals and
    // two answered queries show that both checks were really made.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QCOMPARE(service.count(VersionOperation), std::size_t{2});
    // Finished threads are deleted on the GUI thread.
    QTRY_VERIFY(firstThread.isNull());
    QTRY_VERIFY(server.findChildren<QThread*>().isEmpty());
}

// Destroys the Server while its check hangs in the service. The destructor waits for a limited
// time and then lets go of the thread.
void UpdateServerTest::closingDuringAStalledCheckEndsWithinTheBound()
{
    FakeUpdateService service;
    auto gate = std::make_shared<dolvane::test::VersionQueryGate>();
    service.setHandler(VersionOperation, [gate](const HttpRequest&) { return gate->wait(); });
    useService(service.port());
    // Held by pointer so that the test can choose the moment of destruction and look at the thread
    // afterwards.
    auto server = std::make_unique<Server>();
    // Shortens the wait in the destructor. The same 200 appears in the log text expected below, so
    // the two must be changed together.
    server->setThreadWaitMillis(200);
    server->checkForUpdates(QStringLiteral("Quorva"), true);
    QVERIFY(gate->waitForQuery());
    // Must be fetched before the reset, as the thread is found through the server. The QPointer
    // then tells whether the thread object outlives it.
    QPointer<QThread> thread(server->findChild<QThread*>(QStringLiteral("checkUpdateThread")));
    QVERIFY(!thread.isNull());

    server.reset(); // returns after the bound; the thread is left running, not terminated
    // The thread was a child of the server, and Qt ends the program when a running QThread is
    // deleted. It must therefore have been taken out of the server before the children were
    // destroyed.
    QVERIFY(!thread.isNull());
    QVERIFY(thread->isRunning());
    QVERIFY(loggedTexts().contains(QStringLiteral(
        "The update check did not end within 200 ms; it is left to end on its own.")));

    // Once the service answers, the abandoned check ends and its thread is deleted.
    gate->open();
    // Keeps the event loop running while it waits. The service is still alive at this point, so
    // the abandoned check can get its answer and finish before the test ends.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 20000);
}

QTEST_GUILESS_MAIN(UpdateServerTest)
#include "UpdateServerTest.moc"
