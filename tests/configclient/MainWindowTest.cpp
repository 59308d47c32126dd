// The real main window with its project, actions, docks and task tree, offscreen.
#include "configclient/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "client/gui/RecordCommand.h"
#include "configclient/Actions.h"
#include "configclient/project/Project.h"
#include "configclient/tasks/Window.h"
#include "configclient/windows/log/Window.h"
#include "configclient/windows/record/Window.h"
#include "configclient/windows/serverlog/Window.h"
#include "configclient/windows/settings/Window.h"
#include "configclient/windows/undo/Window.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "vision/Version.h"

using dolvane::Actions;
using dolvane::MainWindow;
using dolvane::project::Project;

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;

    static QString title(const QString& shown)
    {
        return QStringLiteral("Dolvane %1 - %2 [*]")
            .arg(QString::fromStdString(quorva::Version::singleton().text()), shown);
    }

    // Changes the camera configuration through the undo stack, as a settings page does.
    static void pushGainChange(const QString& text, std::int32_t gain)
    {
        auto& client = Project::singleton().client();
        quorva::camera::CameraConfig before = client.cameraConfig();
        quorva::camera::CameraConfig after = before;
        after.Gain = gain;
        Project::singleton().undoStack().push(
            new quorva::gui::RecordCommand<quorva::camera::CameraConfig>(
                text, before, after,
                [&client](const quorva::camera::CameraConfig& c) { client.setCameraConfig(c); }));
    }

private slots:
    void init()
    {
        QSettings().clear();
        m_previousDir = QDir::currentPath();
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
    }

    void cleanup()
    {
        dolvane::Program::tearDown();
        m_prompter.reset();
        QDir::setCurrent(m_previousDir);
        QSettings().clear();
    }

    void startupSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("helpdir");
        QTest::addColumn<QString>("serverdir");
        const QString app = QCoreApplication::applicationDirPath();
        QTest::newRow("no dolvane.ini") << QString() << app + "/../help" << app + "/../server";
        QTest::newRow("ini without keys") << "[other]\nx=1\n" << QString() << QString();
        QTest::newRow("ini with both") << "helpdir=/opt/q/help\nserverdir=/opt/q/server\n"
                                       << "/opt/q/help"
                                       << "/opt/q/server";
        QTest::newRow("ini with helpdir only") << "helpdir=/opt/q/help\n"
                                               << "/opt/q/help" << QString();
    }

    void startupSettings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, helpdir);
        QFETCH(QString, serverdir);
        // Values stored before are overridden at every start.
        QSettings().setValue("helpdir", "/stale");
        QSettings().setValue("serverdir", "/stale");
        if (!ini.isNull()) {
            QFile file("dolvane.ini");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini.toUtf8());
        }
        dolvane::Program::start({"Dolvane"});
        QCOMPARE(QSettings().value("helpdir").toString(), helpdir);
        QCOMPARE(QSettings().value("serverdir").toString(), serverdir);
        QVERIFY(QSettings().contains("serverdir"));
    }

    void titleShowsProjectAndModifiedMark()
    {
        MainWindow& window = MainWindow::singleton();
        QCOMPARE(window.windowTitle(), title("New Project"));
        QVERIFY(!window.isWindowModified());
        QVERIFY(!Actions::singleton().saveAction->isEnabled());
        QVERIFY(!Actions::singleton().saveAsAction->isEnabled());

        pushGainChange("Change gain", 7);
        QVERIFY(window.isWindowModified());
        QVERIFY(Actions::singleton().saveAction->isEnabled());
        QVERIFY(Actions::singleton().saveAsAction->isEnabled());

        Actions::singleton().newProjectAction->trigger();
        QCOMPARE(window.windowTitle(), title("New project"));
        QVERIFY(!window.isWindowModified());
    }

    void undoTextsFollowTheStackAndResetOnLanguageChange()
    {
        MainWindow::singleton();
        QAction* undo = Actions::singleton().undoAction;
        QAction* redo = Actions::singleton().redoAction;
        QVERIFY(!undo->isEnabled());
        pushGainChange("Change gain", 5);
        QCOMPARE(undo->text(), QString("Undo 'Change gain'"));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(Project::singleton().client().cameraConfig().Gain == 5, false);
        QCOMPARE(redo->text(), QString("Redo 'Change gain'"));
        QVERIFY(redo->isEnabled());

        kelm::qt::translation::Manager::singleton().setLanguage("en");
        QCOMPARE(undo->text(), QString("Undo"));
        QCOMPARE(redo->text(), QString("Redo"));

        pushGainChange("Change gain again", 6);
        QCOMPARE(undo->text(), QString("Undo 'Change gain again'"));
    }

    void firstStartLayout()
    {
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.dockWidgetArea(window.tasksWindow()), Qt::LeftDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(window.settingsWindow()), Qt::RightDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(window.recordWindow()), Qt::RightDockWidgetArea);
        QVERIFY(
            window.tabifiedDockWidgets(window.settingsWindow()).contains(window.recordWindow()));
        QVERIFY(!window.settingsWindow()->visibleRegion().isEmpty());
        QVERIFY(window.recordWindow()->visibleRegion().isEmpty());
        QVERIFY(window.logWindow()->isHidden());
        QVERIFY(window.serverLogWindow()->isHidden());
        QVERIFY(window.undoWindow()->isHidden());
    }

    void everyDockFollowsItsViewAction_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("actionText");
        QTest::newRow("tasks") << "TasksWindow"
                               << "&Tasks";
        QTest::newRow("settings") << "SettingsWindow"
                                  << "&Settings";
        QTest::newRow("log") << "LogWindow"
                             << "&Log";
        QTest::newRow("server log") << "ServerLogWindow"
                                    << "Se&rver Log";
        QTest::newRow("recorder") << "RecordWindow"
                                  << "&Recorder";
        QTest::newRow("undo") << "UndoWindow"
                              << "&Undo";
    }

    void everyDockFollowsItsViewAction()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, actionText);
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* dock = window.findChild<QDockWidget*>(objectName);
        QVERIFY(dock != nullptr);
        QAction* action = nullptr;
        for (QAction* candidate : Actions::singleton().findChildren<QAction*>()) {
            if (candidate->text() == actionText && candidate->isCheckable()) {
                action = candidate;
            }
        }
        QVERIFY(action != nullptr);

        // The action shows the dock (a tabbed one comes to the front) and checks itself; the
        // dock's close button clears it.
        if (!action->isChecked()) {
            action->trigger();
        }
        QTRY_VERIFY(dock->isVisible());
        QTRY_VERIFY(!dock->visibleRegion().isEmpty());
        QTRY_VERIFY(action->isChecked());
        action->trigger();
        QTRY_VERIFY(!dock->isVisible());
        QTRY_VERIFY(!action->isChecked());
        action->trigger();
        QTRY_VERIFY(dock->isVisible());
        dock->close();
        QTRY_VERIFY(!action->isChecked());
    }
};

DOLVANE_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
