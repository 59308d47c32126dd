// A user's journey on a real X display (Xvfb with a window manager where one is installed): a
// camera server program already runs in the folder and a test tool uses it; Dolvane's "Connect
// to Server" shows its dialog at once, connects to that server without starting one of its own,
// and "Disconnect from Server" leaves the server serving the next client and the test tool. The
// window keeps answering all along; the screen is saved in the build folder.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <unistd.h>

#include "client/Client.h"
#include "configclient/MainWindow.h"
#include "configclient/Program.h"
#include "configclient/project/Project.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/camera/ConnectDialog.h"
#include "configclient/tasks/camera/Controller.h"
#include "configclient/tasks/camera/Task.h"
#include "tests/configclient/ScreenshotSupport.h"
#include "tests/configclient/camera/ConnectTestTool.h"
#include "tests/configclient/camera/EventLoopProbe.h"
#include "tests/integration/ServerProcess.h"
#include "tests/server/ServerHarness.h"

using dolvane::tasks::camera::Task;
using quorva::com::client::Client;

namespace {

// Longest time the window may go unanswering before it counts as frozen.
constexpr qint64 FrozenMs = 1000;

// The camera server programs that are children of this process.
int serverChildren()
{
    QProcess search;
    search.start("pgrep", {"-P", QString::number(::getpid()), "-x", "quorva_server"});
    search.waitForFinished(5000);
    return static_cast<int>(search.readAllStandardOutput().count('\n'));
}

// The controller's button of an action.
QToolButton* buttonOf(QWidget* controller, QAction* action)
{
    for (QToolButton* button : controller->findChildren<QToolButton*>()) {
        if (button->defaultAction() == action) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

class ConnectJourneyTest : public QObject {
    Q_OBJECT

private slots:
    void connectsToTheServerAlreadyRunningAndLeavesItServing();
};

void ConnectJourneyTest::connectsToTheServerAlreadyRunningAndLeavesItServing()
{
    QProcess windowManager;
    const QString openbox = QStandardPaths::findExecutable("openbox");
    if (!openbox.isEmpty()) {
        windowManager.start(openbox, QStringList());
        QVERIFY(windowManager.waitForStarted());
        QTest::qWait(500);
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    quorva::test::ServerProcess running(QUORVA_SERVER_PROGRAM, dir.path().toStdString());
    QVERIFY(running.started());
    QVERIFY(running.waitForOutput(" started."));
    // A test tool on it.
    Client tool(Client::Mode::TestTool);
    QVERIFY(dolvane::test::connectTestTool(tool));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    dolvane::Program::start(QStringList());
    dolvane::MainWindow& window = dolvane::MainWindow::singleton();
    window.setGeometry(0, 0, 1260, 980);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(dolvane::test::waitForMainWindowOnDisplay());
    auto* task = qobject_cast<Task*>(dolvane::tasks::RootTask::singleton().findTask("Camera"));
    QVERIFY(task != nullptr);
    dolvane::tasks::RootTask::singleton().setCurrentTask(task);
    task->localServer().setProgram(QUORVA_SERVER_PROGRAM);
    Client& client = dolvane::project::Project::singleton().client();
    QToolButton* connectButton = buttonOf(task->controller(), task->connectAction());
    QToolButton* disconnectButton = buttonOf(task->controller(), task->disconnectAction());
    QVERIFY(connectButton != nullptr && disconnectButton != nullptr);
    QTRY_VERIFY(connectButton->isVisible());

    auto probe = std::make_unique<dolvane::test::EventLoopProbe>();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(connectButton, Qt::LeftButton);
    // The dialog is up when the click has been handled.
    QVERIFY(task->connectDialog() != nullptr);
    QVERIFY(task->connectDialog()->isVisible());
    const qint64 dialogShownMs = clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::Connected, 10000);
    const qint64 connectedMs = clock.elapsed();
    qInfo("connect dialog shown after %lld ms, connected after %lld ms",
          static_cast<long long>(dialogShownMs), static_cast<long long>(connectedMs));
    QTRY_VERIFY(disconnectButton->isEnabled());
    QVERIFY(!task->connectedToLocalServer());
    QVERIFY(!task->localServer().isRunning());
    qint64 longestGapMs = probe->longestGapMs();
    // Only the server that was already running: none of Dolvane's.
    QCOMPARE(serverChildren(), 1);
    window.raise();
    window.activateWindow();
    QTest::qWait(300);
    QVERIFY(dolvane::test::saveScreenshot(
        QStringLiteral(SCREENSHOT_DIR "/dolvane_connected_to_running_server.png")));

    // The screenshot's own waits are not the window's.
    probe = std::make_unique<dolvane::test::EventLoopProbe>();
    QTest::mouseClick(disconnectButton, Qt::LeftButton);
    QTRY_COMPARE(client.state(), Client::Disconnected);
    QTest::qWait(Task::DisconnectPauseMs + 500);
    longestGapMs = std::max(longestGapMs, probe->longestGapMs());
    QVERIFY2(!running.waitForExit(std::chrono::milliseconds(0)), "the server was ended");
    quorva::test::ChannelClient next(Client::DefaultPort);
    QVERIFY2(next.hello().has_value(), "the server no longer answers on its configuration port");
    tool.requestImageOverridden();
    QCOMPARE(tool.state(), Client::Connected);
    qInfo("longest event-loop gap: %lld ms", static_cast<long long>(longestGapMs));
    QVERIFY2(longestGapMs < FrozenMs, "the window froze");

    tool.disconnect();
    QDir::setCurrent(previous);
    if (windowManager.state() != QProcess::NotRunning) {
        windowManager.terminate();
        windowManager.waitForFinished(5000);
    }
}

DOLVANE_SCREENSHOT_TEST_MAIN(ConnectJourneyTest)

#include "ConnectJourneyTest.moc"
