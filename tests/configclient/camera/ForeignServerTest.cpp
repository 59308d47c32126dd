// A camera server that this client did not start is never ended by it: with another program's
// server already serving on the fixed ports, the camera task connects to that server and starts
// no child of its own; neither its disconnect nor its destruction shuts that server down, which
// goes on serving the next configuration client and a test tool that was connected meanwhile.
// While that server serves another configuration client, the child that the task starts ends at
// once and the "Error" box gives the child's own reason.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <clocale>
#include <csignal>
#include <memory>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/camera/LocalServer.h"
#include "configclient/tasks/camera/Task.h"
#include "tests/configclient/camera/ConnectTestTool.h"
#include "tests/integration/ServerProcess.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::tasks::camera::Task;
using quorva::com::client::Client;

class ForeignServerTest : public QObject {
    Q_OBJECT

private slots:
    void foreignServerOutlivesDisconnectAndExit();
    void serverBusyWithAnotherClientIsTheBoxReason();
};

void ForeignServerTest::foreignServerOutlivesDisconnectAndExit()
{
    QTemporaryDir foreignDir;
    QTemporaryDir ownDir;
    QVERIFY(foreignDir.isValid() && ownDir.isValid());
    quorva::test::ServerProcess foreign(QUORVA_SERVER_PROGRAM, foreignDir.path().toStdString());
    QVERIFY(foreign.started());
    QVERIFY(foreign.waitForOutput(" started."));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(ownDir.path()));
    quorva::test::ScopedPrompter prompter;
    // A test tool on the other server.
    Client tool(Client::Mode::TestTool);
    QVERIFY(dolvane::test::connectTestTool(tool));
    Client client;
    QUndoStack undo;
    dolvane::project::ConfigurationChanges changes(client, undo);
    // Whether the other server still serves its clients.
    const auto stillServes = [&foreign, &tool] {
        if (foreign.waitForExit(std::chrono::milliseconds(0))) {
            qWarning("the other server ended");
            return false;
        }
        quorva::test::ChannelClient next(Client::DefaultPort);
        if (!next.hello()) {
            qWarning("no hello on the configuration port");
            return false;
        }
        // An exchange on the test-tool channel.
        tool.requestImageOverridden();
        if (tool.state() != Client::Connected) {
            qWarning("the test tool lost its connection");
            return false;
        }
        return true;
    };
    {
        Task task(client, changes);
        task.localServer().setProgram(QUORVA_SERVER_PROGRAM);
        task.connectAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::Connected, 20000);
        QTRY_VERIFY(task.disconnectAction()->isEnabled());
        // The server that answered on the port was taken: no child of the task was started.
        QVERIFY(!task.localServer().isRunning());
        QVERIFY(!task.connectedToLocalServer());
        QCOMPARE(prompter->lines(), QStringList());

        task.disconnectAction()->trigger();
        QCOMPARE(client.state(), Client::Disconnected);
        QTest::qWait(Task::DisconnectPauseMs + 500);
        QVERIFY2(stillServes(), "the other program's server was shut down");

        // Connected again when the task ends with the program (once the server listens again
        // after the last client).
        QTRY_VERIFY(dolvane::tasks::camera::LocalServer::isListening(Client::DefaultPort));
        task.connectAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::Connected, 20000);
        QVERIFY(!task.localServer().isRunning());
        QCOMPARE(prompter->lines(), QStringList());
    }
    client.disconnect();
    QTest::qWait(500);
    QVERIFY2(stillServes(), "the other program's server was shut down at exit");
    QDir::setCurrent(previous);
    foreign.signal(SIGTERM);
    QCOMPARE(foreign.waitForExit(), std::optional<int>(0));
}

void ForeignServerTest::serverBusyWithAnotherClientIsTheBoxReason()
{
    QTemporaryDir foreignDir;
    QTemporaryDir ownDir;
    QVERIFY(foreignDir.isValid() && ownDir.isValid());
    quorva::test::ServerProcess foreign(QUORVA_SERVER_PROGRAM, foreignDir.path().toStdString());
    QVERIFY(foreign.started());
    QVERIFY(foreign.waitForOutput(" started."));
    // Another configuration client holds the server: its configuration port does not listen.
    quorva::test::ChannelClient other(Client::DefaultPort);
    QVERIFY(other.hello().has_value());
    QTRY_VERIFY(!dolvane::tasks::camera::LocalServer::isListening(Client::DefaultPort));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(ownDir.path()));
    quorva::test::ScopedPrompter prompter;
    Client client;
    QUndoStack undo;
    dolvane::project::ConfigurationChanges changes(client, undo);
    {
        Task task(client, changes);
        task.localServer().setProgram(QUORVA_SERVER_PROGRAM);
        task.connectAction()->trigger();
        // The child that was started says why it cannot serve, and ends.
        QTRY_VERIFY_WITH_TIMEOUT(!prompter->prompts.isEmpty(), 20000);
        QCOMPARE(prompter->prompts.size(), 1);
        QCOMPARE(prompter->prompts[0].title, QString("Error"));
        const QString text = prompter->prompts[0].text;
        QVERIFY2(text.startsWith("Could not launch Quorva Server.\n") &&
                     text.contains("is in use: another server is running on this computer"),
                 qPrintable(text));
        QTRY_VERIFY_WITH_TIMEOUT(!task.localServer().isRunning(), 10000);
        QCOMPARE(client.state(), Client::Disconnected);
        QVERIFY(task.connectAction()->isEnabled());
    }
    QDir::setCurrent(previous);
    QVERIFY(!foreign.waitForExit(std::chrono::milliseconds(0)));
    foreign.signal(SIGTERM);
    QCOMPARE(foreign.waitForExit(), std::optional<int>(0));
}

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ForeignServerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ForeignServerTest.moc"
