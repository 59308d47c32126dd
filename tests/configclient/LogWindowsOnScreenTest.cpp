// The real Dolvane main window on an X display (run under xvfb-run), connected to the real
// quorva_server program: the log and server log docks are shown with their lines, and a
// screenshot is saved into the build folder for people to look at.
#include "configclient/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTextEdit>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <unistd.h>

#include "configclient/Actions.h"
#include "configclient/project/Project.h"
#include "configclient/windows/log/View.h"
#include "configclient/windows/log/Window.h"
#include "configclient/windows/serverlog/View.h"
#include "configclient/windows/serverlog/Window.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/integration/ServerProcess.h"
#include "tests/support/gui/ConnectInBackground.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::MainWindow;
using dolvane::project::Project;

class LogWindowsOnScreenTest : public QObject {
    Q_OBJECT
private slots:
    void logDocksShowBothLogs()
    {
        // Fails at once on the offscreen platform, where there is no X display to take the
        // pictures from.
        QVERIFY2(QGuiApplication::platformName() != QStringLiteral("offscreen"),
                 "run under xvfb-run");
        // The two dock actions triggered below are toggles. With a stored layout that already has
        // the docks open they would close them.
        QSettings().clear();
        quorva::test::ScopedPrompter prompter;
        // The process id in the name keeps runs at the same time out of each other's folder.
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("dolvane_log_windows_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        quorva::test::ServerProcess server(QUORVA_SERVER_PROGRAM, dir);
        QVERIFY(server.started());
        QVERIFY(server.waitForOutput("Starting Quorva Server"));

        dolvane::Program::start({"Dolvane"});
        MainWindow& window = MainWindow::singleton();
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        dolvane::Actions::singleton().showLogAction->trigger();
        dolvane::Actions::singleton().showServerLogAction->trigger();

        // Connecting blocks its thread; the window keeps painting meanwhile.
        auto& client = Project::singleton().client();
        QVERIFY(
            quorva::test::connectInBackground(client, quorva::com::client::Client::DefaultPort));

        auto* logView = window.logWindow()->view();
        // findText() gives -1 until the name is listed, and setCurrentIndex(-1) would leave
        // nothing selected, so the entry is awaited first.
        QTRY_VERIFY(logView->loggerBox()->findText("Client") >= 0);
        logView->loggerBox()->setCurrentIndex(logView->loggerBox()->findText("Client"));
        // The connection was made before this logger was chosen, so the view has to show lines
        // that are older than the choice.
        QTRY_VERIFY(logView->text()->toPlainText().contains("(INFO): Connecting to server..."));

        auto* serverView = window.serverLogWindow()->view();
        QTRY_VERIFY(serverView->updateBox()->isEnabled());
        serverView->updateBox()->setChecked(true);
        // Streaming has to run before the configuration is changed below, so that the server's
        // line about the change falls into the stream.
        QTRY_VERIFY(serverView->isStreaming());
        QTRY_VERIFY(serverView->loggerBox()->findText("Analysis") >= 0);
        serverView->loggerBox()->setCurrentIndex(serverView->loggerBox()->findText("Analysis"));
        quorva::analysis::AnalyzerConfig config = client.analyzerConfig();
        // One more than the current value, whatever that is, so the configuration sent differs
        // from the one in use.
        config.MinPolygonSize += 1;
        client.setAnalyzerConfig(config);
        // The line comes from another process, so it gets 15 seconds instead of the 5 that
        // QTRY_VERIFY waits by default.
        QTRY_VERIFY_WITH_TIMEOUT(
            serverView->text()->toPlainText().contains("(INFO): Config changed."), 15000);

        // The docks are tabbed together: one picture with each in front.
        QTest::qWait(300);
        window.serverLogWindow()->raise();
        // Lets the raised dock be painted before the screen is grabbed.
        QTest::qWait(300);
        // Window 0 means the whole screen, so the picture holds what the display really shows. The
        // relative name puts it into the working directory.
        QVERIFY(window.screen()->grabWindow(0).save("dolvane_server_log_window.png"));
        window.logWindow()->raise();
        QTest::qWait(300);
        QVERIFY(window.screen()->grabWindow(0).save("dolvane_log_window.png"));

        // The client leaves first, then the server's exit is awaited, so that the process no
        // longer uses the folder when it is removed.
        client.disconnect();
        server.signal(SIGTERM);
        server.waitForExit();
        std::filesystem::remove_all(dir);
    }
};

DOLVANE_TEST_MAIN(LogWindowsOnScreenTest)
#include "LogWindowsOnScreenTest.moc"
