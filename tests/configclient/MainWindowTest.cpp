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

#include "configclient/Actions.h"
#include "configclient/DolvaneConfig.h"
#include "configclient/option/Dialog.h"
#include "configclient/option/RecordSettings.h"
#include "configclient/project/Project.h"
#include "configclient/tasks/Window.h"
#include "configclient/windows/log/Window.h"
#include "configclient/windows/record/Window.h"
#include "configclient/windows/serverlog/Window.h"
#include "configclient/windows/settings/Window.h"
#include "configclient/windows/undo/Window.h"
#include "platform/htmlhelp/HelpWindow.h"
#include "platform/htmlhelp/HtmlHelp.h"
#include "platform/kelm_qt/gui/widgets/LabeledSpinBox.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/PushGainChange.h"
#include "tests/configclient/WithoutPermissionOverride.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "tests/support/gui/UrlCatcher.h"
#include "vision/Version.h"
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

using dolvane::Actions;
using dolvane::MainWindow;
using dolvane::project::Project;

// Each test function and each data row starts with empty settings, a new temporary folder as
// current directory and a new prompter. Relative names such as first.quorva therefore land in that
// folder, and message boxes and file dialogs take their answers from the lists a test fills
// beforehand. Tests that don't call Program::start() build the window with their first
// MainWindow::singleton() call, so settings that are read at construction have to be stored before
// it.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that cleanup() can choose the moment of removal and init() can make a new
    // folder for each row.
    std::unique_ptr<QTemporaryDir> m_temp;
    QDir m_dir;
    QString m_previousDir;
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;

    // The expected title in its raw form. windowTitle() keeps the [*] placeholder, which Qt
    // replaces only on display, so the same text fits a modified and an unmodified project. The
    // modified state has to be checked apart from it, with isWindowModified().
    static QString title(const QString& shown)
    {
        return QStringLiteral("Dolvane %1 - %2 [*]")
            .arg(QString::fromStdString(quorva::Version::singleton().text()), shown);
    }

private slots:
    void init()
    {
        QSettings().clear();
        // Kept so that cleanup() can leave the temporary folder before it is deleted.
        m_previousDir = QDir::currentPath();
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_dir = QDir(m_temp->path());
        QDir::setCurrent(m_dir.path());
        m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
    }

    void cleanup()
    {
        // The order counts. The program goes first, while the prompter and the folder still exist
        // for whatever it asks or writes. The current directory is set back before the folder
        // under it is removed. The settings are cleared last, because objects may store values
        // when they are destroyed, as DolvaneConfig does.
        dolvane::Program::tearDown();
        m_prompter.reset();
        QDir::setCurrent(m_previousDir);
        m_temp.reset();
        QSettings().clear();
    }

    void startupSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("helpdir");
        QTest::addColumn<QString>("serverdir");
        const QString app = QCoreApplication::applicationDirPath();
        // Without the file the defaults are folders relative to the program's own. Once the file
        // exists it alone decides: a key that it lacks gives an empty value and not the default,
        // as the second and the last row expect.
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
        // isNull() and not isEmpty(): the default-constructed QString of the first row means that
        // no file is written at all, whereas an empty text would still create one.
        if (!ini.isNull()) {
            QFile file("dolvane.ini");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini.toUtf8());
        }
        dolvane::Program::start({"Dolvane"});
        QCOMPARE(QSettings().value("helpdir").toString(), helpdir);
        QCOMPARE(QSettings().value("serverdir").toString(), serverdir);
        // A missing key also reads as an empty string, so the comparison above can't tell a stored
        // empty value from an absent one. This check does.
        QVERIFY(QSettings().contains("serverdir"));
    }

    void projectFromTheCommandLine_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("shown");
        QTest::newRow("existing file") << "start.quorva" << QStringList() << "start.quorva";
        // A missing file is reported once and the program then goes on with a new project instead
        // of ending. The expected line joins the prompt's kind, title and text with colons.
        QTest::newRow("missing file")
            << "missing.quorva" << QStringList("critical: Error: File does not exist.")
            << "New Project";
        // An empty argument counts as no argument: a new project, and no error prompt as for a
        // missing file.
        QTest::newRow("empty argument") << "" << QStringList() << "New Project";
    }

    void projectFromTheCommandLine()
    {
        QFETCH(QString, argument);
        QFETCH(QStringList, prompts);
        QFETCH(QString, shown);
        // A project file saved by an earlier run.
        Project::singleton().setFileName(QFileInfo("start.quorva"));
        Project::singleton().save();
        // Drops the project used for saving, so that the start below has to load start.quorva and
        // can't find it already open.
        Project::destroySingleton();

        dolvane::Program::start({"Dolvane", argument});
        QCOMPARE((*m_prompter)->lines(), prompts);
        QCOMPARE(MainWindow::singleton().windowTitle(), title(shown));
        QVERIFY(!MainWindow::singleton().isWindowModified());
    }

    void closingAModifiedProject_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("discard") << int(QMessageBox::Discard) << QString() << true << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QString() << false << false;
        QTest::newRow("save, file chosen")
            << int(QMessageBox::Save) << "closing.quorva" << true << true;
        // Choosing Save and then cancelling the file dialog saves nothing, so the window has to
        // stay open; closing it would lose the changes.
        QTest::newRow("save, dialog cancelled")
            << int(QMessageBox::Save) << QString() << false << false;
    }

    void closingAModifiedProject()
    {
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Makes the project modified. Without a change close() would not ask, as
        // unmodifiedProjectClosesWithoutAsking() shows.
        dolvane::test::pushGainChange("Change gain", 11);
        (*m_prompter)->answers << QMessageBox::StandardButton(answer);
        (*m_prompter)->fileNames << saveAs;

        // close() gives false if the window refuses. In the last row the answer is Save but the
        // file name is empty, so close() gives false, the window stays visible, and neither
        // closing.quorva nor the key gui/state exists afterwards.
        QCOMPARE(window.close(), closed);
        QCOMPARE(window.isVisible(), !closed);
        // The first prompt is compared, because a Save answer is followed by a second one for the
        // file name.
        QCOMPARE((*m_prompter)->prompts.first().title, QString("Save project?"));
        QCOMPARE(QFileInfo::exists("closing.quorva"), saved);
        // The layout is stored only by a close that goes through.
        QCOMPARE(QSettings().contains("gui/state"), closed);
    }

    void unmodifiedProjectClosesWithoutAsking()
    {
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(window.close());
        QVERIFY((*m_prompter)->prompts.isEmpty());
    }

    void savedLayoutIsRestored()
    {
        {
            MainWindow& window = MainWindow::singleton();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // On a first start the log dock is hidden and the settings dock open. Triggering both
            // actions turns both states round, so the layout restored later can't be mistaken for
            // the default one.
            Actions::singleton().showLogAction->trigger();
            Actions::singleton().showSettingsAction->trigger(); // hides it
            QVERIFY(window.close());
        }
        // A closed window is only hidden and would keep its docks as they are. Destroying it
        // forces the next singleton() call to build a new one from the stored layout.
        MainWindow::destroySingleton();
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.logWindow()->isVisible());
        QVERIFY(!window.settingsWindow()->isVisible());
        QVERIFY(Actions::singleton().showLogAction->isChecked());
        QVERIFY(!Actions::singleton().showSettingsAction->isChecked());
    }

    void saveWithoutFileAsksForOneAndCancelGivesFalse()
    {
        MainWindow& window = MainWindow::singleton();
        dolvane::test::pushGainChange("Change gain", 4);
        // No file name was given to the prompter, which amounts to a cancelled file dialog. The
        // save then reports false and the project stays modified.
        QVERIFY(!window.on_saveAction_triggered());
        QCOMPARE((*m_prompter)->lines(),
                 QStringList("save: Save File: Quorva Project Files (*.quorva)"));
        // A bare name typed there gets the project suffix.
        QCOMPARE((*m_prompter)->prompts.first().defaultSuffix, QString("quorva"));
        QVERIFY(window.isWindowModified());
    }

    void openReplacesTheProjectAndShowsFailures()
    {
        MainWindow& window = MainWindow::singleton();
        dolvane::test::pushGainChange("Change gain", 21);
        (*m_prompter)->fileNames << "first.quorva";
        QVERIFY(window.on_saveAsAction_triggered());
        QCOMPARE(window.windowTitle(), title("first.quorva"));
        // The file holds gain 21 and the running project now has 22, so reading 21 after the open
        // proves that the file was loaded.
        dolvane::test::pushGainChange("Change gain", 22);

        (*m_prompter)->fileNames << "first.quorva";
        QVERIFY(window.on_openAction_triggered());
        QCOMPARE(Project::singleton().client().cameraConfig().Gain, 21);
        QVERIFY(!window.isWindowModified());

        QFile damaged("damaged.quorva");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // None of the three elements is closed, so the text is not well-formed XML and loading has
        // to fail.
        damaged.write("<Data><Quorva><Camera>");
        damaged.close();
        (*m_prompter)->clear();
        (*m_prompter)->fileNames << "damaged.quorva";
        QVERIFY(!window.on_openAction_triggered());
        QCOMPARE((*m_prompter)->prompts.last().kind, QString("critical"));
        QCOMPARE((*m_prompter)->prompts.last().title, QString("Error"));
        QVERIFY((*m_prompter)->prompts.last().text.startsWith("Error loading document: "));
        // A failed load has to leave the open project whole: both its file name and its gain of 21
        // are still there.
        QCOMPARE(window.windowTitle(), title("first.quorva"));
        QCOMPARE(Project::singleton().client().cameraConfig().Gain, 21);

        // Cancelling the file dialog changes nothing.
        (*m_prompter)->clear();
        // A cancelled open counts as success and gives true, while a cancelled file dialog in
        // on_saveAction_triggered() gives false.
        QVERIFY(window.on_openAction_triggered());
        QCOMPARE(window.windowTitle(), title("first.quorva"));
    }

    void optionsPageRoundTrip()
    {
        // Stored before the first singleton() call, because the settings object reads the values
        // when it is created.
        QSettings().setValue("recording/maxFrameRecords", 5000);
        QSettings().setValue("recording/autoRecording", false);
        MainWindow& window = MainWindow::singleton();
        // The settings object takes the stored 5000 unchanged. The limit of 1000 seen further down
        // belongs to the page's spin box.
        QCOMPARE(dolvane::DolvaneConfig::singleton().maxFrameRecords.load(), 5000);

        QAction* options = Actions::singleton().optionsAction;
        // trigger() returns while the dialog is still open, which lets the test find it among the
        // window's children and operate it.
        options->trigger();
        auto* dialog = window.findChild<dolvane::option::Dialog*>();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QString("Options"));
        QVERIFY(!options->isEnabled()); // one options dialog at a time
        dolvane::option::RecordSettings* page = dialog->recordSettings();
        QCOMPARE(page->title(), QString("Frame Recording"));
        QVERIFY(!page->autoRecordingBox()->isChecked());
        QCOMPARE(page->maxRecordsBox()->value(), 1000); // a stored 5000 shows clamped

        page->autoRecordingBox()->setChecked(true);
        page->maxRecordsBox()->setValue(321);
        QSignalSpy updated(&dolvane::DolvaneConfig::singleton(), &dolvane::DolvaneConfig::updated);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The one click gives two signals here, with autoRecording going from false to true and
        // maxFrameRecords from 5000 to 321.
        QCOMPARE(updated.count(), 2);
        QVERIFY(dolvane::DolvaneConfig::singleton().autoRecording.load());
        QCOMPARE(dolvane::DolvaneConfig::singleton().maxFrameRecords.load(), 321);
        // The dialog may live on after the click until the event loop deletes it, so its end is
        // awaited before the action is checked.
        QTRY_VERIFY(window.findChild<dolvane::option::Dialog*>() == nullptr);
        QVERIFY(options->isEnabled());

        // Written when the settings object goes at exit, read back at the next start.
        dolvane::DolvaneConfig::destroySingleton();
        QCOMPARE(QSettings().value("recording/maxFrameRecords").toInt(), 321);
        QCOMPARE(QSettings().value("recording/autoRecording").toBool(), true);
        // This call builds a new settings object, so 321 can only come from the stored values.
        QCOMPARE(dolvane::DolvaneConfig::singleton().maxFrameRecords.load(), 321);
    }

    void optionsCancelKeepsTheSettings()
    {
        MainWindow& window = MainWindow::singleton();
        Actions::singleton().optionsAction->trigger();
        auto* dialog = window.findChild<dolvane::option::Dialog*>();
        QVERIFY(dialog != nullptr);
        // With empty settings the number of records is 200. The 5 entered next stays in the
        // dialog, since reject() drops it and the settings object keeps 200.
        QCOMPARE(dialog->recordSettings()->maxRecordsBox()->value(), 200);
        dialog->recordSettings()->maxRecordsBox()->setValue(5);
        dialog->reject();
        QCOMPARE(dolvane::DolvaneConfig::singleton().maxFrameRecords.load(), 200);
    }

    void helpAndAboutBoxes()
    {
        MainWindow& window = MainWindow::singleton();
        // Set after the window was built and still used below, so the help folder is looked up
        // when a help action is triggered. No help page exists in it yet, which is why the first
        // attempt ends in a warning.
        QSettings().setValue("helpdir", m_dir.path() + "/help");
        Actions::singleton().showHelpContentsAction->trigger();
        QCOMPARE((*m_prompter)->prompts.size(), 1);
        QCOMPARE((*m_prompter)->prompts[0].kind, QString("warning"));
        QVERIFY((*m_prompter)->prompts[0].text.contains("Dolvane_en/index.html"));

        // With the pages present the desktop's viewer gets the German contents.
        QVERIFY(QDir().mkpath(m_dir.path() + "/help/Dolvane_de"));
        QFile page(m_dir.path() + "/help/Dolvane_de/index.html");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        quorva::test::UrlCatcher catcher;
        // Sends file URLs to the catcher for this one trigger, so that no real viewer is started
        // and the URL can be compared.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        htmlhelp::HtmlHelp::setViewer(htmlhelp::HtmlHelp::Viewer::Desktop);
        Actions::singleton().showGermanHelpContentsAction->trigger();
        // Viewer and handler hold for the whole process. Both are set back before the first check,
        // because a failing QCOMPARE leaves the function at once and later tests would then run
        // with them.
        htmlhelp::HtmlHelp::setViewer(htmlhelp::HtmlHelp::Viewer::Automatic);
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0].toLocalFile(), QFileInfo(page).absoluteFilePath());
        // Still the one warning from the beginning; opening a page that exists adds no prompt.
        QCOMPARE((*m_prompter)->prompts.size(), 1);

        // Without a desktop viewer (offscreen) the contents open in Dolvane's own help window.
        QVERIFY(QDir().mkpath(m_dir.path() + "/help/Dolvane_en"));
        QFile english(m_dir.path() + "/help/Dolvane_en/index.html");
        QVERIFY(english.open(QIODevice::WriteOnly));
        english.write("<html><head><title>Dolvane help</title></head><body>Contents</body></html>");
        english.close();
        Actions::singleton().showHelpContentsAction->trigger();
        auto* helpWindow = window.findChild<htmlhelp::HelpWindow*>();
        QVERIFY(helpWindow != nullptr && helpWindow->isVisible());
        QCOMPARE(helpWindow->windowTitle(), QString("Dolvane help"));
        QCOMPARE((*m_prompter)->prompts.size(), 1);
        helpWindow->close();

        Actions::singleton().showAboutDialogAction->trigger();
        QCOMPARE((*m_prompter)->prompts.last().title, QString("About Dolvane"));
        QVERIFY((*m_prompter)
                    ->prompts.last()
                    .text.startsWith("Dolvane " +
                                     QString::fromStdString(quorva::Version::singleton().text()) +
                                     "<br /><br />"));
        Q_UNUSED(window);
    }

    void menusHoldTheirEntries_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        // A dash stands for a separator. The ampersands mark the access keys and are part of the
        // compared text.
        QTest::newRow("File") << 0 << "dolvane::menu::File"
                              << "&File"
                              << QStringList{"&New", "&Open...",     "&Save", "Save &As...",
                                             "-",    "Recent Files", "-",     "E&xit"};
        QTest::newRow("Edit") << 1 << "dolvane::menu::Edit"
                              << "&Edit" << QStringList{"Undo", "Redo"};
        QTest::newRow("View") << 2 << "dolvane::menu::View"
                              << "&View"
                              << QStringList{"Toolbar",   "&Tasks",    "&Log", "Se&rver Log",
                                             "&Recorder", "&Settings", "&Undo"};
        QTest::newRow("Extras") << 3 << "dolvane::menu::Extras"
                                << "&Extras" << QStringList{"Options"};
        QTest::newRow("Help") << 4 << "dolvane::menu::Help"
                              << "&Help"
                              << QStringList{"Contents (English)", "Contents (German)", "-",
                                             "About"};
    }

    void menusHoldTheirEntries()
    {
        QFETCH(int, menu);
        QFETCH(QString, className);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        MainWindow& window = MainWindow::singleton();
        // The cast checks what the window really has as its menu. QMainWindow::menuBar() would
        // create an empty bar if there was none.
        auto* bar = qobject_cast<QMenuBar*>(window.menuWidget());
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->actions().size(), 5);
        QAction* menuAction = bar->actions().at(menu);
        // The meta-object gives the class name with its namespaces, so the menu classes can be
        // told apart without including their headers.
        QCOMPARE(QString::fromLatin1(menuAction->menu()->metaObject()->className()), className);
        QCOMPARE(menuAction->text(), title);
        QStringList shown;
        for (QAction* entry : menuAction->menu()->actions()) {
            // Hidden entries are left out, so the list holds just what a user sees.
            if (entry->isVisible()) {
                shown << (entry->isSeparator() ? QString("-") : entry->text());
            }
        }
        QCOMPARE(shown, entries);
        // A language switch sets the title again.
        menuAction->menu()->setTitle("x");
        // The title was overwritten with x just above, so finding the right text afterwards proves
        // that the switch has set it anew.
        kelm::qt::translation::Manager::singleton().setLanguage("en");
        QCOMPARE(menuAction->text(), title);
    }

    void saveAndOpenThroughTheWindow_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "projects"
                               << "p.quorva";
        // Umlauts and a sharp s in both folder and file name test the encoding of paths.
        // fromUtf8() makes the reading of these bytes independent of the system's locale.
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("Prüfungen Ä") << QString::fromUtf8("Zähler ß.quorva");
    }

    void saveAndOpenThroughTheWindow()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QVERIFY(m_dir.mkpath(folder));
        const QString file = m_dir.filePath(folder + "/" + name);
        MainWindow& window = MainWindow::singleton();
        dolvane::test::pushGainChange("Change gain", 31);
        (*m_prompter)->fileNames << file;
        QVERIFY(window.on_saveAsAction_triggered());
        QCOMPARE(window.windowTitle(), title(name));
        QVERIFY(!window.isWindowModified());
        // The project file has to be the only file in the folder, so a save may leave no temporary
        // or backup file beside it.
        QCOMPARE(QDir(m_dir.filePath(folder)).entryList(QDir::Files), QStringList(name));

        dolvane::test::pushGainChange("Change gain", 32);
        // Replaces the project whose gain is now 32, so the gain of 31, the title and the
        // unmodified state checked below have to come from the file.
        Actions::singleton().newProjectAction->trigger();
        (*m_prompter)->fileNames << file;
        QVERIFY(window.on_openAction_triggered());
        QCOMPARE(Project::singleton().client().cameraConfig().Gain, 31);
        QCOMPARE(window.windowTitle(), title(name));
        QVERIFY(!window.isWindowModified());
        QVERIFY((*m_prompter)->lines().filter("critical").isEmpty());
    }

    void saveIntoAReadOnlyFolderSaysSoAndKeepsTheOldFile()
    {
        QVERIFY(m_dir.mkpath("locked"));
        const QString file = m_dir.filePath("locked/kept.quorva");
        MainWindow& window = MainWindow::singleton();
        dolvane::test::pushGainChange("Change gain", 41);
        (*m_prompter)->fileNames << file;
        QVERIFY(window.on_saveAsAction_triggered());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The bytes written with gain 41, kept for comparison with the file after the failed save.
        const QByteArray before = saved.readAll();
        saved.close();

        dolvane::test::pushGainChange("Change gain", 42);
        // Takes the write permission from the folder and leaves that of the file alone. Nothing
        // can then be created, renamed or removed in the folder.
        QFile::setPermissions(m_dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
        // Keeps the answer until the folder is writable again. A failing check leaves the function
        // at once, and the temporary folder could not be emptied while it is locked. The starting
        // value true makes the later check fail unless the save reports false.
        bool result = true;
        {
            // A process with root rights passes over permission bits, and the save would then
            // succeed. The object lives only in this block, so it is gone before the permissions
            // are set back.
            dolvane::test::WithoutPermissionOverride asUser;
            QVERIFY(asUser.ok());
            result = window.on_saveAction_triggered();
        }
        QFile::setPermissions(m_dir.filePath("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!result);
        QCOMPARE((*m_prompter)->prompts.last().kind, QString("critical"));
        QCOMPARE((*m_prompter)->prompts.last().title, QString("Error"));
        QCOMPARE((*m_prompter)->prompts.last().text,
                 QString("Error saving document: Couldn't save file."));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file has to be the same byte for byte, so a failed save may neither shorten it nor
        // leave it half written. The change to gain 42 stays in the project, which is still
        // modified and can be saved again.
        QCOMPARE(saved.readAll(), before);
        QVERIFY(window.isWindowModified());
        QVERIFY(Actions::singleton().saveAction->isEnabled());
    }

    void titleShowsProjectAndModifiedMark()
    {
        MainWindow& window = MainWindow::singleton();
        QCOMPARE(window.windowTitle(), title("New Project"));
        QVERIFY(!window.isWindowModified());
        // An untouched new project offers neither Save nor Save As; the first change enables both.
        QVERIFY(!Actions::singleton().saveAction->isEnabled());
        QVERIFY(!Actions::singleton().saveAsAction->isEnabled());

        dolvane::test::pushGainChange("Change gain", 7);
        QVERIFY(window.isWindowModified());
        QVERIFY(Actions::singleton().saveAction->isEnabled());
        QVERIFY(Actions::singleton().saveAsAction->isEnabled());

        Actions::singleton().newProjectAction->trigger();
        // A project made by the action is called New project with a small p, unlike the one at
        // startup, and the comparison is case-sensitive.
        QCOMPARE(window.windowTitle(), title("New project"));
        QVERIFY(!window.isWindowModified());
    }

    void undoTextsFollowTheStackAndResetOnLanguageChange()
    {
        MainWindow::singleton();
        QAction* undo = Actions::singleton().undoAction;
        QAction* redo = Actions::singleton().redoAction;
        QVERIFY(!undo->isEnabled());
        dolvane::test::pushGainChange("Change gain", 5);
        QCOMPARE(undo->text(), QString("Undo 'Change gain'"));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        // Checks only that the gain is no longer 5, so the test doesn't depend on the value before
        // the change.
        QCOMPARE(Project::singleton().client().cameraConfig().Gain == 5, false);
        QCOMPARE(redo->text(), QString("Redo 'Change gain'"));
        QVERIFY(redo->isEnabled());

        kelm::qt::translation::Manager::singleton().setLanguage("en");
        // The language switch puts back the plain words although the undone command can still be
        // redone. The command's name comes back only with the next change of the stack, such as
        // the push below.
        QCOMPARE(undo->text(), QString("Undo"));
        QCOMPARE(redo->text(), QString("Redo"));

        dolvane::test::pushGainChange("Change gain again", 6);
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
        // Both docks share one tab group. The one behind is not hidden, but its visible region is
        // empty, so the region tells which tab is in front.
        QVERIFY(!window.settingsWindow()->visibleRegion().isEmpty());
        QVERIFY(window.recordWindow()->visibleRegion().isEmpty());
        QVERIFY(window.logWindow()->isHidden());
        QVERIFY(window.serverLogWindow()->isHidden());
        QVERIFY(window.undoWindow()->isHidden());
    }

    void tabbedDocksStayCheckedBehindTheFrontTab()
    {
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Actions& actions = Actions::singleton();
        QVERIFY(actions.showSettingsAction->isChecked());
        QVERIFY(actions.showRecorderAction->isChecked());
        window.recordWindow()->raise();
        // The tab change takes effect as events are processed, so the settings dock is awaited to
        // be covered.
        QTRY_VERIFY(window.settingsWindow()->visibleRegion().isEmpty());
        QVERIFY(!window.recordWindow()->visibleRegion().isEmpty());
        // Being covered is not being closed: a mark that followed the visible region would be lost
        // here.
        QVERIFY(actions.showSettingsAction->isChecked());
        QVERIFY(actions.showRecorderAction->isChecked());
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
            // The text is compared with its ampersand, so &Undo finds the action of the dock and
            // not the Undo entry of the Edit menu, which has none.
            if (candidate->text() == actionText && candidate->isCheckable()) {
                action = candidate;
            }
        }
        QVERIFY(action != nullptr);

        // The check mark says whether the dock is open, in front or tabbed behind another.
        QCOMPARE(action->isChecked(), !dock->isHidden());
        // Brings each row to the same state, an open dock. On a first start the log, server log
        // and undo docks are hidden and need this extra trigger.
        if (!action->isChecked()) {
            action->trigger();
        }
        QTRY_VERIFY(dock->isVisible());
        QTRY_VERIFY(action->isChecked());
        // Unchecking closes it; checking shows it again, a tabbed one in front; the dock's close
        // button clears the mark.
        action->trigger();
        QTRY_VERIFY(!dock->isVisible());
        QTRY_VERIFY(!action->isChecked());
        action->trigger();
        QTRY_VERIFY(dock->isVisible());
        // A dock behind another tab can count as visible too, so only a non-empty region shows
        // that it came to the front.
        QTRY_VERIFY(!dock->visibleRegion().isEmpty());
        QTRY_VERIFY(action->isChecked());
        dock->close();
        QTRY_VERIFY(!action->isChecked());
    }
};

DOLVANE_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
