#include "server/ServerProgram.h"

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <sys/socket.h>

#include "server/Server.h"
#include "tests/server/PortHolder.h"
#include "tests/server/ServerHarness.h"

using quorva::com::server::MyLogView;
using quorva::com::server::Server;
using quorva::com::server::ServerProgram;

class ServerProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName("Quorva Server"); }

    void failedStartIsReportedWhereItCanBeSeen_data()
    {
        QTest::addColumn<bool>("headless");
        QTest::addColumn<int>("exitCode"); // -1: the event loop runs on
        QTest::newRow("window") << false << -1;
        QTest::newRow("headless") << true << 1;
    }

    // A start that fails on a port in use: with a window the "Error: " line is in its log beside
    // the echo, and the window stays open; headless the program is told to end, and the window,
    // which nobody sees, is given no line at all. No configuration is written either way.
    void failedStartIsReportedWhereItCanBeSeen()
    {
        QFETCH(bool, headless);
        QFETCH(int, exitCode);
        const auto dir = quorva::test::freshFolder("server_program");
        const auto options = quorva::test::freeOptions(dir);
        quorva::test::PortHolder other(SOCK_STREAM, options.configPort);
        QVERIFY(other.held());
        {
            Server server(options);
            ServerProgram program(server, headless);
            QCOMPARE(program.start().value_or(-1), exitCode);
            QVERIFY(program.window().isVisible());
            QVERIFY(!server.isServing());
            const QString error = QString("Error: Port %1 is in use: another server is running on "
                                          "this computer. Binding socket failed.")
                                      .arg(options.configPort);
            const auto shown = [&] { return program.window().toPlainText(); };
            if (headless) {
                QTest::qWait(3 * MyLogView::FlushIntervalMillis);
                QCOMPARE(shown(), QString());
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(shown().contains(error), 10000);
                QTRY_VERIFY_WITH_TIMEOUT(
                    shown().contains("Server (INFO): Starting Quorva Server..."), 10000);
            }
            // The server never ran: the window closes at once.
            QVERIFY(program.window().close());
        }
        QVERIFY(!std::filesystem::exists(dir / "config.xml"));
        std::filesystem::remove_all(dir);
    }
};

QTEST_MAIN(ServerProgramTest)
#include "ServerProgramTest.moc"
