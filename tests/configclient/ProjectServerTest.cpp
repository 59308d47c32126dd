// The project, the main window and the status bar against the real camera server.
#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "client/gui/RecordCommand.h"
#include "configclient/Actions.h"
#include "configclient/MainWindow.h"
#include "configclient/project/Project.h"
#include "configclient/statusbar/ConnectionStatus.h"
#include "configclient/statusbar/FPSCounter.h"
#include "configclient/statusbar/StatusBar.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::MainWindow;
using dolvane::project::Project;
using quorva::com::client::Client;

class ProjectServerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_previousDir;
    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;

    static Client& client() { return Project::singleton().client(); }

    static void pushGainChange(std::int32_t gain)
    {
        quorva::camera::CameraConfig before = client().cameraConfig();
        quorva::camera::CameraConfig after = before;
        after.Gain = gain;
        Project::singleton().undoStack().push(
            new quorva::gui::RecordCommand<quorva::camera::CameraConfig>(
                "Change gain", before, after,
                [](const quorva::camera::CameraConfig& c) { client().setCameraConfig(c); }));
    }

private slots:
    void init()
    {
        QSettings().clear();
        m_temp = std::make_unique<QTemporaryDir>();
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_temp->path());
        m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
        m_server = std::make_unique<dolvane::test::InProcessServer>();
    }

    void cleanup()
    {
        dolvane::Program::tearDown();
        m_server.reset();
        m_prompter.reset();
        QDir::setCurrent(m_previousDir);
        m_temp.reset();
    }

    void projectLoadedWhileConnectedReachesTheServer()
    {
        MainWindow::singleton();
        quorva::camera::CameraConfig camera = client().cameraConfig();
        camera.Gain = 13;
        client().setCameraConfig(camera);
        quorva::analysis::AnalyzerConfig analyzer = client().analyzerConfig();
        analyzer.MinPolygonSize = 65536; // 2.0 with 15 fraction bits
        client().setAnalyzerConfig(analyzer);
        Project::singleton().setFileName(QFileInfo("sent.quorva"));
        Project::singleton().save();

        m_server->connect(client());
        QCOMPARE(client().state(), Client::Connected);
        QVERIFY(client().cameraConfig().Gain != 13); // the server's values came in

        (*m_prompter)->answers << QMessageBox::Yes;
        (*m_prompter)->fileNames << "sent.quorva";
        QVERIFY(MainWindow::singleton().on_openAction_triggered());
        QCOMPARE((*m_prompter)->prompts.first().title, QString("Override camera configuration"));
        QVERIFY(!Project::singleton().isModified());

        QTRY_COMPARE(m_server->server().analyzer().getConfig().MinPolygonSize, 65536);
        QTRY_COMPARE(m_server->server().camera().getConfig().Gain, 13);
        client().disconnect();
        // The server writes config.xml when its client leaves.
        QTRY_VERIFY(m_server->configXml().contains("<MinPolygonSize>2.000000</MinPolygonSize>"));
        QVERIFY(m_server->configXml().contains("<Gain>13</Gain>"));
    }

    void openWhileConnectedAsksBeforeTheFileDialog_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("no") << int(QMessageBox::No) << QStringList{"question"};
        QTest::newRow("closed") << int(QMessageBox::Escape) << QStringList{"question"};
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{"question", "open"};
    }

    void openWhileConnectedAsksBeforeTheFileDialog()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, kinds);
        MainWindow& window = MainWindow::singleton();
        m_server->connect(client());
        (*m_prompter)->answers << QMessageBox::StandardButton(answer);
        const bool result = window.on_openAction_triggered();
        QCOMPARE(result, answer == QMessageBox::Yes);
        QStringList asked;
        for (const auto& prompt : (*m_prompter)->prompts) {
            asked << prompt.kind;
        }
        QCOMPARE(asked, kinds);
    }

    void connectingClearsTheUndoHistoryAndMarksTheProjectModified()
    {
        MainWindow& window = MainWindow::singleton();
        pushGainChange(3);
        pushGainChange(4);
        Project::singleton().setModified(false);
        QCOMPARE(Project::singleton().undoStack().count(), 2);
        QVERIFY(dolvane::Actions::singleton().undoAction->isEnabled());

        m_server->connect(client());
        QTRY_COMPARE(Project::singleton().undoStack().count(), 0);
        QVERIFY(!dolvane::Actions::singleton().undoAction->isEnabled());
        QTRY_VERIFY(window.isWindowModified());

        // A disconnect keeps the history.
        pushGainChange(5);
        client().disconnect();
        QCoreApplication::processEvents();
        QCOMPARE(Project::singleton().undoStack().count(), 1);
    }

    void statusBarFollowsTheConnectionAndTheFrames()
    {
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        dolvane::statusbar::StatusBar* bar = window.mainStatusBar();
        QCOMPARE(window.statusBar(), bar);
        QCOMPARE(bar->connectionStatus()->toolTip(), QString("Disconnected from the server"));
        QVERIFY(!bar->fpsCounter()->isVisible());

        m_server->connect(client());
        QTRY_COMPARE(bar->connectionStatus()->toolTip(), QString("Connected to the server"));
        QTRY_VERIFY(bar->fpsCounter()->isVisible());
        QVERIFY(bar->fpsCounter()->text().isEmpty());
        QVERIFY(bar->fpsCounter()->isCounting());

        client().setStreamingConfig(4); // frames only
        QTRY_VERIFY_WITH_TIMEOUT(bar->fpsCounter()->text().endsWith(" fps") &&
                                     bar->fpsCounter()->text() != "0.0 fps",
                                 10000);

        client().disconnect();
        QTRY_COMPARE(bar->connectionStatus()->toolTip(), QString("Disconnected from the server"));
        QTRY_VERIFY(!bar->fpsCounter()->isVisible());
        QVERIFY(!bar->fpsCounter()->isCounting());

        // The next connection shows the last rate again until the first tick.
        const QString last = bar->fpsCounter()->text();
        m_server->connect(client());
        QTRY_VERIFY(bar->fpsCounter()->isVisible());
        QCOMPARE(bar->fpsCounter()->text(), last);
    }

    void frameRateIsTheCountOfOnePeriod_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "0.0 fps";
        QTest::newRow("15 in a period") << 15 << "10.0 fps";
        QTest::newRow("one") << 1 << "0.7 fps";
        QTest::newRow("40") << 40 << "26.7 fps";
    }

    void frameRateIsTheCountOfOnePeriod()
    {
        QFETCH(int, frames);
        QFETCH(QString, text);
        dolvane::statusbar::FPSCounter counter(client());
        for (int i = 0; i < frames; ++i) {
            client().notifyNewData();
        }
        counter.updateRate();
        QCOMPARE(counter.text(), text);
        counter.updateRate(); // counting starts again
        QCOMPARE(counter.text(), QString("0.0 fps"));
    }
};

DOLVANE_TEST_MAIN(ProjectServerTest)
#include "ProjectServerTest.moc"
