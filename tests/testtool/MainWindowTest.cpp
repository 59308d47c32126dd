// The test tool's main window offscreen: title, save-as suggestion, the save question before
// new, open and exit, the command-line project, and the status bar's progress display.

#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <thread>

#include "platform/htmlhelp/HelpWindow.h"
#include "platform/kelm_qt/FileHistory2.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "tests/testtool/TirselTestMain.h"
#include "testtool/Actions.h"
#include "testtool/MainWindow.h"
#include "testtool/menu/Bar.h"
#include "testtool/project/Project.h"
#include "testtool/statusbar/ConnectionStatus.h"
#include "testtool/statusbar/ProgressBar.h"
#include "testtool/statusbar/ProjectStatus.h"
#include "testtool/statusbar/StatusBar.h"
#include "testtool/util/SignalManager.h"
#include "testtool/windows/DockWindow.h"
#include "testtool/windows/project/autotesting/ProgressDialog.h"
#include "vision/Version.h"

using tirsel::MainWindow;
using tirsel::project::Project;
using tirsel::util::SignalManager;

namespace {

// Also keeps the folder each file dialog was opened in.
class FolderPrompter : public quorva::test::ScriptedPrompter {
public:
    // Filled before the scripted answer is looked up, so cancelled dialogs are recorded too. For
    // save dialogs the entry is the whole suggested path, file name included.
    QStringList folders;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        folders << dir;
        return ScriptedPrompter::openFileName(parent, caption, dir, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter, const QString& defaultSuffix) override
    {
        folders << dir;
        return ScriptedPrompter::saveFileName(parent, caption, dir, filter, defaultSuffix);
    }
};

// Replaces the installed prompter for the lifetime of the object and puts the former one back
// afterwards. Create it before the code that may open a dialog, since only dialogs opened while it
// exists are answered from its queues.
class PrompterScope {
public:
    PrompterScope()
    {
        auto prompter = std::make_unique<FolderPrompter>();
        // The raw pointer has to be taken before the move below, which hands ownership to the
        // installed slot and leaves the local pointer empty.
        m_prompter = prompter.get();
        m_previous = quorva::gui::Prompter::install(std::move(prompter));
    }
    // Reinstalling the former prompter ends the use of the scripted one, so pointers obtained from
    // this scope must not be kept beyond it.
    ~PrompterScope() { quorva::gui::Prompter::install(std::move(m_previous)); }
    // Gives access to the queues and records. Tests also call it by name where they need the
    // prompter itself, as for kinds().
    FolderPrompter* operator->() const { return m_prompter; }

private:
    FolderPrompter* m_prompter;
    std::unique_ptr<quorva::gui::Prompter> m_previous;
};

// Taken from the program's own version object, so the title test needs no change when the version
// does.
QString version()
{
    return QString::fromStdString(quorva::Version::singleton().text());
}

// Joins the prompts in the order they appeared, as in "open:Open Tirsel project from
// file|critical:Error - Opening project". No prompts give an empty string, so one comparison
// checks kind, title, order and number.
QString kinds(const quorva::test::ScriptedPrompter& prompter)
{
    QStringList list;
    for (const auto& prompt : prompter.prompts) {
        list << prompt.kind + QLatin1Char(':') + prompt.title;
    }
    return list.join(QLatin1Char('|'));
}

} // namespace

// Tests here work on process-wide singletons: the main window, the project, the actions and the
// file history. init() starts the program and cleanup() tears it down around each test and each
// data row, so changes to the project need no undoing. Dialogs are answered by a PrompterScope,
// where an empty queue of file names means that the user cancels.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Has to come before the start, so that no folder or other setting stored by an earlier
        // test influences the new program.
        QSettings().clear();
        // The list stands for the command line: the program's name first, then optionally a
        // project file, as commandLineProject() passes it.
        tirsel::Program::start({QStringLiteral("Tirsel")});
    }
    // Qt Test calls this after each row even when a check failed, so the next init() does not
    // start a second program on top of the first.
    void cleanup() { tirsel::Program::tearDown(); }

    void layoutHasTheDocksTheOtherWindowsFill()
    {
        MainWindow& window = MainWindow::singleton();
        QCOMPARE(window.minimumSize(), QSize(700, 500));
        QCOMPARE(window.sizeHint(), QSize(980, 600));
        QCOMPARE(window.projectDock()->objectName(), QStringLiteral("Project"));
        QCOMPARE(window.logDock()->objectName(), QStringLiteral("LogWindow"));
        QCOMPARE(window.serverLogDock()->objectName(), QStringLiteral("ServerLogWindow"));
        QCOMPARE(window.dockWidgetArea(window.projectDock()), Qt::LeftDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(window.logDock()), Qt::BottomDockWidgetArea);
        window.show();
        // Visibility is checked only after the window is exposed, because a dock counts as visible
        // only while its parent window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The settings were cleared, so this is the default arrangement: the project dock is open
        // and both logs are closed.
        QVERIFY(window.projectDock()->isVisible());
        QVERIFY(!window.logDock()->isVisible());
        QVERIFY(!window.serverLogDock()->isVisible());

        // The View action and the dock follow each other.
        QAction* showLog = tirsel::Actions::singleton().showLogAction;
        showLog->trigger();
        QVERIFY(window.logDock()->isVisible());
        QVERIFY(showLog->isChecked());
        // Closes the dock itself instead of using the action, to check the other direction. The
        // action may follow later, hence the waiting check.
        window.logDock()->close();
        QTRY_VERIFY(!showLog->isChecked());
    }

    // A log window first shown without a saved layout is readable: the two logs share the
    // bottom area as tabs, and the one shown gets the area's width and a third of the window.
    void logWindowsOpenAtAReadableSize_data()
    {
        QTest::addColumn<bool>("serverLog");
        QTest::newRow("server log") << true;
        QTest::newRow("log") << false;
    }
    void logWindowsOpenAtAReadableSize()
    {
        // Decides which log is opened first; the other one follows further down, so the two rows
        // cover both orders.
        QFETCH(bool, serverLog);
        MainWindow& window = MainWindow::singleton();
        // A third of 750 is 250, so the height limit of 240 below leaves 10 pixels for frames and
        // rounding.
        window.resize(1000, 750);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const tirsel::Actions& actions = tirsel::Actions::singleton();
        (serverLog ? actions.showServerLogsAction : actions.showLogAction)->trigger();
        QDockWidget* dock = serverLog ? window.serverLogDock() : window.logDock();
        QVERIFY(dock->isVisible());
        // The dock's size settles while events are processed, so the height is polled instead of
        // being read once.
        QTRY_VERIFY2(dock->height() >= 240,
                     qPrintable(QStringLiteral("%1 high").arg(dock->height())));
        // The 20 pixels allow for borders: in a window 1000 wide the dock must be wider than 980.
        QVERIFY2(dock->width() > window.width() - 20,
                 qPrintable(QStringLiteral("%1 wide").arg(dock->width())));
        // Both shown: tabs of the area, the other as wide as the first.
        (serverLog ? actions.showLogAction : actions.showServerLogsAction)->trigger();
        QDockWidget* other = serverLog ? window.logDock() : window.serverLogDock();
        // Qt leaves the dock asked about out of this list, so finding the server log in it proves
        // that the two share one tab group.
        QTRY_VERIFY(window.tabifiedDockWidgets(window.logDock()).contains(window.serverLogDock()));
        // Brings the other tab to the front, since a dock behind another tab is not shown and its
        // width would say little.
        other->raise();
        QTRY_VERIFY(other->isVisible() && other->width() > window.width() - 20);
    }

    void menusHoldTheirEntries_data()
    {
        // The expected entries use the actions' own texts, so the rows check which entries a menu
        // has and their order, not the wording. A "-" stands for a separator.
        const tirsel::Actions& actions = tirsel::Actions::singleton();
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("File") << 0 << "tirsel::menu::File"
                              << "&File"
                              << QStringList{actions.newProjectAction->text(),
                                             actions.openAction->text(),
                                             actions.saveAction->text(),
                                             actions.saveAsAction->text(),
                                             "-",
                                             kelm::qt::FileHistory2::singleton().menu()->title(),
                                             "-",
                                             actions.exitAction->text()};
        QTest::newRow("View") << 1 << "tirsel::menu::View"
                              << "&View"
                              << QStringList{actions.showProjectAction->text(),
                                             actions.showLogAction->text(),
                                             actions.showServerLogsAction->text()};
        QTest::newRow("Help") << 2 << "tirsel::menu::Help"
                              << "&Help"
                              << QStringList{actions.helpContentsAction->text(), "-",
                                             actions.aboutAction->text()};
    }

    void menusHoldTheirEntries()
    {
        QFETCH(int, menu);
        QFETCH(QString, className);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        QMenuBar* bar = MainWindow::singleton().menuBarWidget();
        QCOMPARE(bar->actions().size(), 3);
        QAction* menuAction = bar->actions().at(menu);
        // The meta object reports the class the menu was really created as, namespace included,
        // although the pointer is a plain QMenu.
        QCOMPARE(QString::fromLatin1(menuAction->menu()->metaObject()->className()), className);
        QCOMPARE(menuAction->text(), title);
        QStringList shown;
        for (QAction* entry : menuAction->menu()->actions()) {
            shown << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        }
        QCOMPARE(shown, entries);
        // A language switch sets the title again.
        menuAction->menu()->setTitle(QStringLiteral("x"));
        // The title was just overwritten with "x", so the next check can pass only if this call
        // sets it again.
        kelm::qt::translation::Manager::singleton().setLanguage(QStringLiteral("en"));
        QCOMPARE(menuAction->text(), title);
    }

    void title_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("shown");
        // Rows that differ only in the modified flag expect the same text. Qt keeps the "[*]"
        // placeholder in windowTitle() and replaces it only in what it displays, so the flag has
        // to be checked separately.
        QTest::newRow("new project") << QString() << false << QStringLiteral("New project");
        QTest::newRow("new project, modified")
            << QString() << true << QStringLiteral("New project");
        QTest::newRow("file name without its folder")
            << QStringLiteral("/some/folder/parts.kzr") << false << QStringLiteral("parts.kzr");
        QTest::newRow("file, modified")
            << QStringLiteral("/some/folder/parts.kzr") << true << QStringLiteral("parts.kzr");
    }
    void title()
    {
        QFETCH(QString, file);
        QFETCH(bool, modified);
        QFETCH(QString, shown);
        Project& project = Project::singleton();
        // An empty file name stands for a project that was never saved, so its file information is
        // left alone.
        if (!file.isEmpty()) {
            project.setFileInfo(QFileInfo(file));
        }
        // Set last, so that the project has the row's flag when the window is read, whatever
        // naming the file did to it.
        project.setModified(modified);
        MainWindow& window = MainWindow::singleton();
        QCOMPARE(window.windowTitle(), QStringLiteral("Tirsel ") + version() +
                                           QStringLiteral(" - ") + shown + QStringLiteral(" [*]"));
        QCOMPARE(window.isWindowModified(), modified);
        // The status bar's saved mark follows the same flag.
        QCOMPARE(window.mainStatusBar()->projectStatus()->toolTip(),
                 modified ? QStringLiteral("The project has been modified since the last saving.")
                          : QStringLiteral("The project is saved."));
    }

    // A project that has a file suggests that file again. Otherwise the name "New project.kzr" is
    // placed in the stored folder, or in "." when none is stored.
    void saveAsSuggestion_data()
    {
        QTest::addColumn<QString>("loadDirectory");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("stored folder") << QStringLiteral("C:/tests") << QString()
                                       << QStringLiteral("C:/tests/New project.kzr");
        QTest::newRow("no stored folder")
            << QString() << QString() << QStringLiteral("./New project.kzr");
        QTest::newRow("project file wins")
            << QStringLiteral("C:/tests") << QStringLiteral("/data/run.kzr")
            << QStringLiteral("/data/run.kzr");
    }
    void saveAsSuggestion()
    {
        QFETCH(QString, loadDirectory);
        QFETCH(QString, file);
        QFETCH(QString, suggested);
        // For an empty value the key is not written at all, so the row tests a missing setting and
        // not an empty one.
        if (!loadDirectory.isEmpty()) {
            QSettings().setValue(QStringLiteral("loadDirectory"), loadDirectory);
        }
        if (!file.isEmpty()) {
            Project::singleton().setFileInfo(QFileInfo(file));
        }
        // No file name is queued, so the dialog is cancelled and only the suggestion it was opened
        // with matters.
        PrompterScope prompter;
        QVERIFY(!MainWindow::singleton().on_saveAsAction_triggered()); // dialog cancelled
        // Comparing the whole list also proves that the dialog was opened exactly once.
        QCOMPARE(prompter->folders, QStringList{suggested});
        QCOMPARE(kinds(*prompter.operator->()), QStringLiteral("save:Save Tirsel project to file"));
        QCOMPARE(prompter->prompts.front().text, QStringLiteral("Tirsel Project Files (*.kzr)"));
    }

    // Each command is run with both answers: Cancel must stop it, Discard must let it go on. The
    // answer Save has its own test below.
    void saveQuestionGuardsNewOpenAndExit_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        // The data column holds plain integers, so the button values are converted here and turned
        // back where the answer is queued.
        const auto cancel = int(QMessageBox::Cancel);
        const auto discard = int(QMessageBox::Discard);
        QTest::newRow("new, cancel") << "new" << cancel << false;
        QTest::newRow("new, discard") << "new" << discard << true;
        QTest::newRow("open, cancel") << "open" << cancel << false;
        QTest::newRow("open, discard") << "open" << discard << true;
        QTest::newRow("exit, cancel") << "exit" << cancel << false;
        QTest::newRow("exit, discard") << "exit" << discard << true;
    }
    void saveQuestionGuardsNewOpenAndExit()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        Project& project = Project::singleton();
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The changed name serves as a marker: it survives a cancelled command and becomes "New
        // project" when a new project really starts.
        project.name = QStringLiteral("Edited");
        project.setModified(true);
        PrompterScope prompter;
        prompter->answers << QMessageBox::StandardButton(answer);
        if (command == QLatin1String("new")) {
            window.on_newProjectAction_triggered();
            QCOMPARE(project.name == QStringLiteral("New project"), goesOn);
        } else if (command == QLatin1String("open")) {
            // This returns false for both answers, so the number of prompts tells them apart: 1
            // when the question stops the command, 2 when the file dialog follows.
            QVERIFY(!window.on_openAction_triggered()); // the file dialog is cancelled
            QCOMPARE(prompter->prompts.size(), goesOn ? 2 : 1);
            if (goesOn) {
                // With no stored folder the open dialog starts in "./examples", unlike the save
                // dialog, which falls back to ".".
                QCOMPARE(prompter->folders, QStringList{QStringLiteral("./examples")});
            }
        } else {
            // Closing the window is how the program is left here. After Cancel the close must be
            // refused and the window stay visible.
            window.close();
            QCOMPARE(window.isVisible(), !goesOn);
        }
        QCOMPARE(prompter->prompts.front().kind, QStringLiteral("question"));
        QCOMPARE(prompter->prompts.front().title, QStringLiteral("Save project?"));
        QCOMPARE(prompter->prompts.front().text,
                 QStringLiteral("The current project contains modifications. Would you like to "
                                "save the changes?"));
    }

    // The chain under test runs from the command for a new project to the question, the answer
    // Save, the save dialog because the project has no file yet, the written file, and only then
    // the new project.
    void saveAnswerSavesThroughSaveAsAndRemembersTheFolder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.kzr"));
        Project& project = Project::singleton();
        project.setModified(true);
        PrompterScope prompter;
        prompter->answers << QMessageBox::Save;
        prompter->fileNames << path;
        MainWindow::singleton().on_newProjectAction_triggered();
        QVERIFY(QFileInfo::exists(path));
        // The folder is stored, not the file's path, for later dialogs to start from.
        QCOMPARE(QSettings().value(QStringLiteral("loadDirectory")).toString(),
                 QFileInfo(path).absolutePath());
        QVERIFY(!project.isModified());
        QVERIFY(project.fileInfo().fileName().isEmpty()); // the new project after saving
    }

    void openedProjectShowsItsFileAndEntersTheHistory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("named.kzr"));
        Project& project = Project::singleton();
        project.name = QStringLiteral("Named");
        project.save(QFileInfo(path));
        // Starting a new project resets the name and the file, so the name "Named" checked below
        // can only have come from the opened file.
        project.newProject();

        PrompterScope prompter;
        prompter->fileNames << path;
        MainWindow& window = MainWindow::singleton();
        QVERIFY(window.on_openAction_triggered());
        QCOMPARE(project.name, QStringLiteral("Named"));
        QVERIFY(window.windowTitle().endsWith(QStringLiteral(" - named.kzr [*]")));
        // The latest file comes first in the history. value(0) yields an empty string for an empty
        // list, so a missing entry fails the comparison instead of stopping the program.
        QCOMPARE(kelm::qt::FileHistory2::singleton().files().value(0),
                 QFileInfo(path).absoluteFilePath());
    }

    void failedOpenKeepsTheProjectAndItsFile()
    {
        QTemporaryDir dir;
        const QString broken = dir.filePath(QStringLiteral("broken.kzr"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a zip archive");
        // Closing writes the buffered text to disk before the program tries to open the file.
        file.close();
        const QString kept = dir.filePath(QStringLiteral("kept.kzr"));
        Project& project = Project::singleton();
        // Saving ties the project to kept.kzr, the file it must still have after the failed open.
        project.save(QFileInfo(kept));

        PrompterScope prompter;
        prompter->fileNames << broken;
        QVERIFY(!MainWindow::singleton().on_openAction_triggered());
        // Exactly one error box follows the file dialog. The save question does not appear, as the
        // project was just saved.
        QCOMPARE(kinds(*prompter.operator->()),
                 QStringLiteral("open:Open Tirsel project from file|critical:Error - Opening "
                                "project"));
        QCOMPARE(project.fileInfo().absoluteFilePath(), QFileInfo(kept).absoluteFilePath());
    }

    // A broken and a missing file are both reported in an error box, while an empty argument is
    // passed over without any message.
    void commandLineProject_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("loads");
        QTest::newRow("a project file") << QStringLiteral("cli.kzr") << true;
        QTest::newRow("not a project") << QStringLiteral("garbage.kzr") << false;
        QTest::newRow("missing file") << QStringLiteral("missing.kzr") << false;
        QTest::newRow("empty argument") << QString() << false;
    }
    void commandLineProject()
    {
        QFETCH(QString, argument);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        {
            // The inner block keeps this reference from being used after the teardown below, and
            // its end closes the garbage file so that its bytes are on disk before the restart.
            Project& project = Project::singleton();
            project.name = QStringLiteral("From the command line");
            project.save(QFileInfo(dir.filePath(QStringLiteral("cli.kzr"))));
            QFile garbage(dir.filePath(QStringLiteral("garbage.kzr")));
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write("PK but no archive");
        }
        // Ends the program started by init(), so that it can be started again with arguments.
        // cleanup() then tears down the second one.
        tirsel::Program::tearDown();

        // Installed before the start, so that an error box shown while the project loads is also
        // answered and recorded.
        PrompterScope prompter;
        // An empty argument is kept empty; joined to the folder it would name the folder itself.
        const QString path = argument.isEmpty() ? QString() : dir.filePath(argument);
        tirsel::Program::start({QStringLiteral("Tirsel"), path});
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Gives work that the start left to the event loop the chance to run before the project is
        // checked.
        QCoreApplication::processEvents();
        Project& project = Project::singleton();
        if (loads) {
            QCOMPARE(project.name, QStringLiteral("From the command line"));
            QVERIFY(window.windowTitle().contains(QStringLiteral(" - cli.kzr")));
            QVERIFY(prompter->prompts.isEmpty());
        } else {
            // The program goes on with a new project that names no file.
            QCOMPARE(project.name, QStringLiteral("New project"));
            QVERIFY(project.fileInfo().fileName().isEmpty());
            QVERIFY(window.isVisible());
            // The error box may appear only after further events, so the prompts are polled until
            // they match.
            QTRY_COMPARE(kinds(*prompter.operator->()),
                         argument.isEmpty() ? QString()
                                            : QStringLiteral("critical:Error - Opening project"));
        }
    }

    // F1 opens the manual's contents; without a desktop viewer (offscreen) in Tirsel's own
    // help window, whose Contents button leads back to the same page.
    void f1ShowsTheManualsContents()
    {
        MainWindow& window = MainWindow::singleton();
        // Has to be set before F1 is pressed, since the help is looked up in this folder.
        QSettings().setValue(QStringLiteral("helpdir"), QStringLiteral(QUORVA_HELP_DIR));
        PrompterScope prompter;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_F1);
        // Searching among the main window's children also checks that the help window belongs to
        // it.
        auto* help = window.findChild<htmlhelp::HelpWindow*>();
        QVERIFY(help != nullptr);
        QVERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("Tirsel help"));
        QCOMPARE(help->browser()->source().toLocalFile(),
                 QStringLiteral(QUORVA_HELP_DIR "/Tirsel_en/index.html"));
        // Shows that the page was really loaded, which its address alone would not prove.
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("Adding images")));
        QCOMPARE(help->contentsPage(), help->browser()->source());
        QVERIFY(prompter->prompts.isEmpty());
        help->close();
    }

    void progressMessages_data()
    {
        // The two lists run in parallel: payloads[i] is sent with roles[i], and an invalid
        // QVariant marks a message without data.
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<QVariantList>("payloads");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        using S = SignalManager;
        // The bar counts in tenths. 15 plus three times 28.33 makes 99.99, or 999.9 tenths, which
        // is cut to 999; rounding the sum would give 1000.
        QTest::newRow("set then add, cut toward zero")
            << QList<int>{S::ShowProgress, S::SetProgress, S::AddProgress, S::AddProgress,
                          S::AddProgress}
            << QVariantList{QVariant(), 15, 28.33, 28.33, 28.33} << true << 999 << QString();
        QTest::newRow("text while shown")
            << QList<int>{S::ShowProgress, S::SetText} << QVariantList{QVariant(), "Loading"}
            << true << 0 << QStringLiteral("Loading");
        // Hiding does not reset the bar, so the 50 set before remains as 500.
        QTest::newRow("hidden at the end")
            << QList<int>{S::ShowProgress, S::SetProgress, S::HideProgress}
            << QVariantList{QVariant(), 50, QVariant()} << false << 500 << QString();
    }
    void progressMessages()
    {
        QFETCH(QList<int>, roles);
        QFETCH(QVariantList, payloads);
        QFETCH(bool, visible);
        QFETCH(int, value);
        QFETCH(QString, text);
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tirsel::statusbar::ProgressBar* progress = window.mainStatusBar()->progressBar();
        QVERIFY(!progress->isVisible());
        for (int i = 0; i < roles.size(); ++i) {
            // The messages are handed over directly on the GUI thread, so the results can be
            // checked right after the loop.
            SignalManager::singleton()->onReceiveData(SignalManager::Role(roles[i]), payloads[i]);
        }
        QCOMPARE(progress->isVisible(), visible);
        QCOMPARE(progress->bar()->value(), value);
        QCOMPARE(progress->label()->text(), text);
    }

    void progressFromAnotherThreadReachesTheStatusBar()
    {
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The signals are emitted from a plain std::thread, while the widgets may be touched only
        // on the GUI thread. The messages therefore have to wait for the GUI thread's event loop.
        std::thread producer([] {
            emit Project::singleton().sendData(SignalManager::ShowProgress);
            emit Project::singleton().sendData(SignalManager::SetText,
                                               QStringLiteral("Lost connection to the server."));
        });
        // Joined before any check, so both messages have been emitted and only their delivery is
        // still open.
        producer.join();
        tirsel::statusbar::ProgressBar* progress = window.mainStatusBar()->progressBar();
        // Polling runs the event loop that delivers them. The text was sent last, so once it has
        // arrived the request to show the bar has been handled as well and can be checked without
        // waiting.
        QTRY_COMPARE(progress->label()->text(), QStringLiteral("Lost connection to the server."));
        QVERIFY(progress->isVisible());
    }

    void disconnectedStatusAndConnectTexts()
    {
        MainWindow& window = MainWindow::singleton();
        tirsel::statusbar::ConnectionStatus* status = window.mainStatusBar()->connectionStatus();
        QCOMPARE(status->textLabel()->text(), QStringLiteral("Disconnected"));
        const tirsel::Actions& actions = tirsel::Actions::singleton();
        QCOMPARE(actions.connectAction->text(), QStringLiteral("Connect to server"));
        QCOMPARE(actions.connectAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        // The help text is put together from the icon, the bold title, the shortcut and the
        // description. The beginning and the part around the shortcut are compared separately, so
        // the rest of the wording may change.
        QVERIFY(actions.newProjectAction->whatsThis().startsWith(
            QStringLiteral("<img src=\":/icons/page.png\" align=\"absmiddle\">&nbsp;&nbsp;"
                           "<b>Create a new project</b>")));
        QVERIFY(actions.newProjectAction->whatsThis().contains(
            QStringLiteral("</b> <em>(Ctrl+N)</em><br><br> Click on this tool button")));
        // An action without a description must have no help text at all, not just an icon and a
        // title.
        QVERIFY(actions.saveAsAction->whatsThis().isEmpty());
    }

    void runProgressDialog_data()
    {
        // count is the total announced to the dialog, names are the records fed to it one by one.
        // Label and value are those expected after the last name, so three names of five give
        // "(3/5)" and 3.
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("value");
        QTest::newRow("first of five")
            << 5 << QStringList{QStringLiteral("a")}
            << QStringLiteral("Processing test record 'a' (1/5)...") << 1;
        QTest::newRow("third of five")
            << 5 << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
            << QStringLiteral("Processing test record 'c' (3/5)...") << 3;
        // Markup in a record's name must reach the label's text unchanged.
        QTest::newRow("one record")
            << 1 << QStringList{QStringLiteral("<b>x</b>")}
            << QStringLiteral("Processing test record '<b>x</b>' (1/1)...") << 1;
        // The name itself contains "%1" and "%3". Filling in the name first and the numbers
        // afterwards would replace them, so all values have to be inserted in one step or the name
        // last.
        QTest::newRow("placeholders in the name")
            << 12 << QStringList{QStringLiteral("part%2b %1 %3")}
            << QStringLiteral("Processing test record 'part%2b %1 %3' (1/12)...") << 1;
    }
    void runProgressDialog()
    {
        QFETCH(int, count);
        QFETCH(QStringList, names);
        QFETCH(QString, label);
        QFETCH(int, value);
        using tirsel::windows::project::autotesting::ProgressDialog;
        // Held by QPointer because the dialog deletes itself after closing. The pointer then
        // becomes null, which the last check waits for, and the test must not delete the dialog.
        QPointer<ProgressDialog> dialog = new ProgressDialog(count);
        // Connected before the dialog is closed, so that the signal sent while closing is counted.
        QSignalSpy cancelled(dialog.data(), &ProgressDialog::cancelled);
        dialog->show();
        for (const QString& name : names) {
            dialog->nextRecord(name);
        }
        QCOMPARE(dialog->label()->text(), label);
        QCOMPARE(dialog->bar()->value(), value);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Progress"));
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        // Every close cancels, also the one at the end of a run, and the dialog goes.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Read from the spy and not from the dialog, which may be about to go. One click must
        // cancel once, even though it also closes the dialog.
        QCOMPARE(cancelled.count(), 1);
        // The deletion may be left to the event loop, so the check polls until the pointer is
        // null.
        QTRY_VERIFY(dialog.isNull());
    }
};

TIRSEL_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
