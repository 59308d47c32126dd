// The connect dialog of one connection attempt: "Cancel" (the button, Escape or the window's
// close button) ends the attempt against servers that answer late or never, the client's connect
// ending with it and the window answering all along; a program on this computer's configuration
// port that is not a camera server, and a local server program that cannot start, end the
// attempt at once with the reason in an "Error" box.

#include "configclient/tasks/camera/ConnectDialog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "client/Client.h"
#include "configclient/tasks/camera/CameraSettings.h"
#include "configclient/tasks/camera/LocalServer.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/camera/EventLoopProbe.h"
#include "tests/configclient/camera/FakeCameraServer.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::tasks::camera::CameraSettings;
using dolvane::tasks::camera::ConnectDialog;
using dolvane::tasks::camera::LocalServer;
using dolvane::test::EventLoopProbe;
using dolvane::test::FakeCameraServer;
using quorva::com::client::Client;

namespace {

// Far longer than any wait of these tests: a connect that the dialog fails to end would hold on.
constexpr std::int32_t LongMillis = 30'000;

// Longest time the window may go unanswering before it counts as frozen.
constexpr qint64 FrozenMs = 1000;

Client::Timeouts longTimeouts()
{
    Client::Timeouts timeouts;
    timeouts.connectMillis = LongMillis;
    timeouts.helloMillis = LongMillis;
    timeouts.sendMillis = LongMillis;
    return timeouts;
}

// A stand-in for the server program: a shell script.
QString writeProgram(const QTemporaryDir& dir, const QByteArray& script)
{
    const QString path = dir.filePath("quorva_server");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write("#!/bin/sh\n" + script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class ConnectDialogTest : public QObject {
    Q_OBJECT

private slots:
    void cancelEndsTheAttemptAtOnce_data();
    void cancelEndsTheAttemptAtOnce();
    void refusedConnectionIsAnErrorBox();
    void listenerThatIsNoCameraServerIsAnErrorBox();
    void localServerThatCannotStartIsAnErrorBox_data();
    void localServerThatCannotStartIsAnErrorBox();
};

void ConnectDialogTest::cancelEndsTheAttemptAtOnce_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QString>("how");
    using B = FakeCameraServer::Behaviour;
    QTest::newRow("silent server, Cancel button") << int(B::Silent) << "button";
    QTest::newRow("silent server, Escape") << int(B::Silent) << "escape";
    QTest::newRow("hello dripping, window closed") << int(B::DripHello) << "close";
    QTest::newRow("fetch never answered, Cancel button") << int(B::NoAnswers) << "button";
    QTest::newRow("answer dripping, Cancel button") << int(B::DripAnswers) << "button";
}

void ConnectDialogTest::cancelEndsTheAttemptAtOnce()
{
    QFETCH(int, behaviour);
    QFETCH(QString, how);
    using B = FakeCameraServer::Behaviour;
    quorva::test::ScopedPrompter prompter;
    FakeCameraServer server(static_cast<B>(behaviour));
    Client client;
    client.setTimeouts(longTimeouts());
    CameraSettings settings;
    settings.address = "127.0.0.1";
    EventLoopProbe probe;

    auto dialog =
        std::make_unique<ConnectDialog>(&settings, client, nullptr, nullptr, server.port());
    QSignalSpy ended(dialog.get(), &ConnectDialog::ended);
    dialog->start();
    QVERIFY(dialog->isVisible());
    // Into the wait that the server's behaviour causes.
    switch (static_cast<B>(behaviour)) {
    case B::Silent:
        QTRY_VERIFY(server.sent() == 0);
        break;
    case B::DripHello:
        QTRY_VERIFY_WITH_TIMEOUT(server.sent() >= 4, 10'000);
        break;
    case B::NoAnswers:
        QTRY_VERIFY(server.received() > 0);
        break;
    case B::DripAnswers:
        QTRY_VERIFY_WITH_TIMEOUT(server.sent() >= 32, 10'000);
        break;
    }
    QTest::qWait(200);
    QCOMPARE(client.state(), Client::Connecting);

    if (how == "button") {
        QPushButton* cancel = dialog->findChild<QPushButton*>();
        QVERIFY(cancel != nullptr);
        QCOMPARE(cancel->text(), QString("Cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (how == "escape") {
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    } else {
        dialog->close();
    }
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].toBool(), false);
    QVERIFY(!dialog->isVisible());
    dialog.reset();

    // The client gave the connection up (long before any of its own time-outs).
    QCOMPARE(client.state(), Client::Disconnected);
    QTRY_VERIFY_WITH_TIMEOUT(server.peerClosed(), 5000);
    QTest::qWait(100);
    QVERIFY(prompter->prompts.isEmpty());
    qInfo("longest event-loop gap: %lld ms", static_cast<long long>(probe.longestGapMs()));
    QVERIFY2(probe.longestGapMs() < FrozenMs, "the window froze");
}

void ConnectDialogTest::refusedConnectionIsAnErrorBox()
{
    quorva::test::ScopedPrompter prompter;
    Client client;
    CameraSettings settings;
    settings.address = "127.0.0.1";
    ConnectDialog dialog(&settings, client, nullptr, nullptr, quorva::test::closedPort());
    QSignalSpy ended(&dialog, &ConnectDialog::ended);
    dialog.start();
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].toBool(), false);
    QCOMPARE(prompter->prompts.size(), 1);
    QCOMPARE(prompter->prompts[0].kind, QString("critical"));
    QCOMPARE(prompter->prompts[0].title, QString("Error"));
    QVERIFY2(prompter->prompts[0].text.startsWith("Connecting to host failed."),
             qPrintable(prompter->prompts[0].text));
    QVERIFY(!dialog.isVisible());
}

void ConnectDialogTest::listenerThatIsNoCameraServerIsAnErrorBox()
{
    quorva::test::ScopedPrompter prompter;
    QTemporaryDir dir;
    // A plain listener on this computer's configuration port: it never sends a hello.
    FakeCameraServer listener(FakeCameraServer::Behaviour::Silent);
    Client client;
    client.setTimeouts(longTimeouts());
    LocalServer local;
    local.setPort(listener.port());
    // A child that would be started shows up as this program's failure.
    local.setProgram(dir.filePath("no_such_server"));
    CameraSettings settings;
    EventLoopProbe probe;
    ConnectDialog dialog(&settings, client, &local, nullptr);
    QSignalSpy ended(&dialog, &ConnectDialog::ended);
    QElapsedTimer clock;
    clock.start();
    dialog.start();
    QVERIFY(dialog.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10'000);
    qInfo("error box after %lld ms", static_cast<long long>(clock.elapsed()));
    QCOMPARE(ended[0][0].toBool(), false);
    QVERIFY(!dialog.usesLocalServer());
    QVERIFY(!local.isRunning());
    QCOMPARE(prompter->prompts.size(), 1);
    QCOMPARE(prompter->prompts[0].title, QString("Error"));
    QVERIFY2(prompter->prompts[0].text.startsWith(
                 QString("Port %1 of this computer is taken by a program that is not a camera "
                         "server")
                     .arg(listener.port())),
             qPrintable(prompter->prompts[0].text));
    // The short wait for the hello was for this attempt only.
    QCOMPARE(client.timeouts().helloMillis, LongMillis);
    QVERIFY2(probe.longestGapMs() < FrozenMs, "the window froze");
}

void ConnectDialogTest::localServerThatCannotStartIsAnErrorBox_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("text");
    QTest::newRow("its error line")
        << QByteArray("echo 'Config loaded.'\n"
                      "echo 'Error: Port 7454 is in use: another camera server runs.' >&2\n"
                      "exit 1\n")
        << "Could not launch Quorva Server.\nPort 7454 is in use: another camera server runs.";
    QTest::newRow("its error line, still running")
        << QByteArray("echo 'Error: The camera could not be opened.' >&2\nexec sleep 60\n")
        << "Could not launch Quorva Server.\nThe camera could not be opened.";
    QTest::newRow("ended without a word")
        << QByteArray("exit 3\n")
        << "Could not launch Quorva Server.\nThe camera server program ended with exit code 3.";
}

void ConnectDialogTest::localServerThatCannotStartIsAnErrorBox()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, text);
    quorva::test::ScopedPrompter prompter;
    QTemporaryDir dir;
    Client client;
    LocalServer local;
    local.setPort(quorva::test::closedPort());
    local.setProgram(writeProgram(dir, script));
    CameraSettings settings;
    EventLoopProbe probe;
    ConnectDialog dialog(&settings, client, &local, nullptr);
    QSignalSpy ended(&dialog, &ConnectDialog::ended);
    dialog.start();
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.usesLocalServer());
    // Ended by the program's word or end, long before the wait for it to serve runs out.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, LocalServer::ReadyTimeoutMs / 2);
    QCOMPARE(ended[0][0].toBool(), false);
    QCOMPARE(prompter->lines(), QStringList{"critical: Error: " + text});
    // A child that still ran after its error line is ended.
    QTRY_VERIFY_WITH_TIMEOUT(!local.isRunning(), LocalServer::StopTimeoutMs);
    QCOMPARE(client.state(), Client::Disconnected);
    QVERIFY2(probe.longestGapMs() < FrozenMs, "the window froze");
}

DOLVANE_TEST_MAIN(ConnectDialogTest)
#include "ConnectDialogTest.moc"
