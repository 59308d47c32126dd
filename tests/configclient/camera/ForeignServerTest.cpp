// A camera server that this client did not start is never ended by it: with another program's
// server already serving on the fixed ports, the camera task's own child cannot take them and
// ends; the task connects to the other server, and neither its disconnect nor its destruction
// ends that server's process.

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
#include "configclient/tasks/camera/Task.h"
#include "tests/integration/ServerProcess.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::tasks::camera::Task;
using quorva::com::client::Client;

class ForeignServerTest : public QObject {
    Q_OBJECT

private slots:
    void foreignServerOutlivesDisconnectAndExit();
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
    Client client;
    QUndoStack undo;
    {
        Task task(client, undo);
        task.localServer().setProgram(QUORVA_SERVER_PROGRAM);
        task.connectAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::Connected, 20000);
        // The task's own child found the ports taken and has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!task.localServer().isRunning(), 15000);
        QCOMPARE(prompter->lines(), QStringList());

        task.disconnectAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::Disconnected, 10000);
        QTest::qWait(Task::DisconnectPauseMs + 500);
        QVERIFY2(!foreign.waitForExit(std::chrono::milliseconds(200)),
                 "the other program's server was ended");
    }
    QVERIFY2(!foreign.waitForExit(std::chrono::milliseconds(500)),
             "the other program's server was ended at exit");
    QDir::setCurrent(previous);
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
