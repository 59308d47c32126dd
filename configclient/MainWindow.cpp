/*
 * Builds the main window and connects the shared actions, the project with its undo stack, the
 * docks and the update check. The constructor creates the parts in the order they need each other
 * and settles the window's size near its end. After that control arrives through slots: opening
 * and saving run from a dialog to the project singleton, and a ProjectException ends in
 * showProjectError. Save turns to Save As when there is no file name, and Save As returns to Save
 * once one is set. Closing asks about changes before it cuts the project's signals and stores the
 * window's settings.
 */
#include "configclient/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QUndoStack>
#include <algorithm>

#include "client/gui/Prompter.h"
#include "configclient/Actions.h"
#include "configclient/UndoShortcutFilter.h"
#include "configclient/menu/Bar.h"
#include "configclient/option/Dialog.h"
#include "configclient/project/Project.h"
#include "configclient/project/ProjectException.h"
#include "configclient/statusbar/StatusBar.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/Window.h"
#include "configclient/toolbar/Bar.h"
#include "configclient/update/Server.h"
#include "configclient/update/UpdateServerInstance.h"
#include "configclient/windows/log/Window.h"
#include "configclient/windows/record/Window.h"
#include "configclient/windows/serverlog/Window.h"
#include "configclient/windows/settings/Window.h"
#include "configclient/windows/undo/Window.h"
#include "platform/kelm_qt/FileHistory.h"
#include "platform/kelm_qt/UpdateManager.h"
#include "vision/Version.h"

namespace dolvane {

using quorva::gui::prompter;

MainWindow::MainWindow() : ProgramWindow(QStringLiteral("Dolvane"), Actions::singleton())
{
    Actions& actions = Actions::singleton();
    project::Project& project = project::Project::singleton();

    kelm::qt::UpdateManager::singleton().setProduct(QStringLiteral("Quorva"), versionText(),
                                                    quorva::Version::singleton().build(), this);

    // Installed as the menu widget, which is why sizeHint asks menuWidget() for its height.
    setMenuWidget(new menu::Bar(this));

    // Fetched before the tool bar, which is built from it; its view and controller fill the
    // central area and the tasks dock below.
    tasks::RootTask& root = tasks::RootTask::singleton();

    m_toolBar = new toolbar::Bar(root, this);
    addToolBar(m_toolBar);

    QUndoStack& undoStack = project.undoStack();
    connect(actions.undoAction, &QAction::triggered, &undoStack, &QUndoStack::undo);
    connect(actions.redoAction, &QAction::triggered, &undoStack, &QUndoStack::redo);
    connect(&undoStack, &QUndoStack::undoTextChanged, this, &MainWindow::on_undoText_changed);
    connect(&undoStack, &QUndoStack::redoTextChanged, this, &MainWindow::on_redoText_changed);
    // The stack's signals report later changes only, so the present state is set by hand.
    actions.undoAction->setEnabled(undoStack.canUndo());
    actions.redoAction->setEnabled(undoStack.canRedo());
    connect(&undoStack, &QUndoStack::canUndoChanged, actions.undoAction, &QAction::setEnabled);
    connect(&undoStack, &QUndoStack::canRedoChanged, actions.redoAction, &QAction::setEnabled);
    // A filter on the application sees events before their target widgets do, so the undo and redo
    // keys can be handled wherever the focus is.
    qApp->installEventFilter(new UndoShortcutFilter(this, actions.undoAction, actions.redoAction));

    connect(&kelm::qt::FileHistory::singleton(), &kelm::qt::FileHistory::triggered, this,
            &MainWindow::on_recentFilesTriggered);

    setCentralWidget(root.view());

    m_tasksWindow = new tasks::Window(this, root.controller());
    addDockWidget(Qt::LeftDockWidgetArea, m_tasksWindow);
    m_settingsWindow = new windows::settings::Window(this, project);
    // No fixed minimum: a set one would override the pages' own, which the dock must keep.
    addDockWidget(Qt::RightDockWidgetArea, m_settingsWindow);
    m_logWindow = new windows::log::Window(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_logWindow);
    m_logWindow->hide();
    m_serverLogWindow = new windows::serverlog::Window(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_serverLogWindow);
    m_serverLogWindow->hide();
    m_recordWindow = new windows::record::Window(this);
    project.recorder().setOverlayHost(this);
    project.setPromptParent(this);
    addDockWidget(Qt::RightDockWidgetArea, m_recordWindow);
    m_undoWindow = new windows::undo::Window(this);
    addDockWidget(Qt::RightDockWidgetArea, m_undoWindow);
    m_undoWindow->hide();
    tabifyDockWidget(m_logWindow, m_serverLogWindow);
    setTabPosition(Qt::RightDockWidgetArea, QTabWidget::North);
    // Both docks now share one place as tabs, and the raise that follows puts the settings in
    // front of the recorder.
    tabifyDockWidget(m_settingsWindow, m_recordWindow);
    m_settingsWindow->raise();

    // qOverload<> picks the slot without argument. The bool overload would receive the action's
    // checked flag, false for this uncheckable action, and treat the click as a background check.
    connect(actions.updateAction, &QAction::triggered, this,
            qOverload<>(&MainWindow::on_update_triggered));
    connect(actions.optionsAction, &QAction::triggered, this, &MainWindow::on_options_triggered);
    connect(actions.showHelpContentsAction, &QAction::triggered, this,
            &MainWindow::on_showHelpContents_triggered);
    connect(actions.showGermanHelpContentsAction, &QAction::triggered, this,
            &MainWindow::on_showGermanHelpContents_triggered);
    connect(actions.showAboutDialogAction, &QAction::triggered, this,
            &MainWindow::on_showAboutDialog_triggered);
    connect(&project, &project::Project::modifiedStatusChanged, this,
            &MainWindow::onModifiedStatusChanged);

    // Created before the update signals are connected below, since both of their handlers use it.
    m_statusBar = new statusbar::StatusBar(project.client(), this);
    setStatusBar(m_statusBar);

    createTrayIcon(QStringLiteral(":/appicon/1/ressources/Dolvane16x16.png"),
                   {actions.showHelpContentsAction, actions.showAboutDialogAction},
                   actions.exitAction);

    // Without an update server nothing is connected, and on_update_triggered then only records its
    // flag.
    if (kelm::update::qt::Server* server = updateServer()) {
        connect(server, &kelm::update::qt::Server::updateCheckFinished, this,
                &MainWindow::on_updateCheckFinished);
        connect(server, &kelm::update::qt::Server::updateCheckFailed, this,
                &MainWindow::on_updateCheckFailed);
    }

    setMinimumSize(MinimumWidth, MinimumHeight);

    // Comes after the docks and bars are in place, because sizeHint adds up their sizes.
    if (!restoreGuiSettings()) {
        // Showing a window sizes it to at most two thirds of the screen; a first start takes the
        // whole size it needs.
        resize(sizeHint());
    }
    updateTitle();
}

MainWindow::~MainWindow()
{
    // Runs before the base class destructors delete the window's remaining children, so the root
    // task goes while they still exist.
    tasks::RootTask::destroySingleton();
}

QSize MainWindow::sizeHint() const
{
    // Room for a view's frame around the image, and for the window manager's frame and title
    // around the window.
    constexpr QSize ViewFrame(8, 8);
    constexpr QSize WindowFrame(16, 48);
    QSize hint = ProgramWindow::sizeHint();
    if (const QWidget* central = centralWidget()) {
        // The docks stand beside the central area, the bars above and below it.
        const QSize laidOut = layout()->sizeHint();
        int bars = menuWidget() != nullptr ? menuWidget()->sizeHint().height() : 0;
        for (const QWidget* bar :
             {static_cast<const QWidget*>(m_toolBar), static_cast<const QWidget*>(m_statusBar)}) {
            // A bar that does not exist counts as zero height.
            bars += bar != nullptr ? bar->sizeHint().height() : 0;
        }
        const QSize image = ImageSize + ViewFrame;
        // Swaps the central widget's own width for the image's and keeps what the docks need. With
        // 1000 laid out, 300 of it central, and an image 640 wide plus 8 for its frame, the result
        // is 1348.
        const int width = laidOut.width() - central->sizeHint().width() + image.width();
        // The docks may need more height than the image, so the larger one counts. With bars of
        // 80, a laid-out height of 600 and a framed image of 488, this is 80 + max(520, 488) =
        // 600.
        const int height = bars + std::max(laidOut.height() - bars, image.height());
        hint = hint.expandedTo(QSize(width, height));
    }
    if (const QScreen* shown = screen()) {
        // Applied last, so the screen wins over the image's size: with 1366 by 728 available the
        // hint is at most 1350 by 680.
        hint = hint.boundedTo(shown->availableGeometry().size() - WindowFrame);
    }
    return hint;
}

void MainWindow::updateTitle()
{
    const project::Project& project = project::Project::singleton();
    const bool modified = project.isModified();
    showProjectTitle(project.fileInfo(), project.name(), modified);
    Actions::singleton().saveAction->setEnabled(modified);
    Actions::singleton().saveAsAction->setEnabled(modified);
}

void MainWindow::onModifiedStatusChanged()
{
    updateTitle();
}

void MainWindow::showProjectError(const QString& message)
{
    prompter().critical(this, tr("Error"), message);
}

void MainWindow::on_newProjectAction_triggered()
{
    project::Project::singleton().newProject();
}

bool MainWindow::on_openAction_triggered()
{
    project::Project& project = project::Project::singleton();
    // Asked before the file dialog and only while connected, because opening then overrides the
    // camera's configuration. No is the default button, and any answer but Yes gives up.
    if (project.client().state() == quorva::com::client::Client::Connected) {
        const QMessageBox::StandardButton answer = prompter().question(
            this, QStringLiteral("Override camera configuration"),
            QStringLiteral("This will override the current camera configuration. Do you want "
                           "to continue?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            return false;
        }
    }
    const QString fileName = prompter().openFileName(this, tr("Open File"), QStringLiteral("."),
                                                     project::Project::fileFilter());
    if (fileName.isEmpty()) {
        return true;
    }
    // Only a ProjectException becomes a message box; any other exception leaves this slot.
    try {
        project.open(QFileInfo(fileName));
    } catch (const project::ProjectException& e) {
        showProjectError(e.message());
        return false;
    }
    return true;
}

bool MainWindow::on_saveAction_triggered()
{
    project::Project& project = project::Project::singleton();
    if (project.fileInfo().fileName().isEmpty()) {
        return on_saveAsAction_triggered();
    }
    try {
        project.save();
    } catch (const project::ProjectException& e) {
        showProjectError(e.message());
        return false;
    }
    return true;
}

bool MainWindow::on_saveAsAction_triggered()
{
    // A name typed without suffix gets the project's, so the Open dialog's filter shows it.
    const QString fileName =
        prompter().saveFileName(this, tr("Save File"), QStringLiteral("."),
                                project::Project::fileFilter(), project::Project::FileSuffix);
    // A cancelled dialog reports false, so a save that was sent here by on_saveAction_triggered
    // also counts as not done.
    if (fileName.isEmpty()) {
        return false;
    }
    try {
        project::Project::singleton().setFileName(QFileInfo(fileName));
    } catch (const project::ProjectException& e) {
        showProjectError(e.message());
        return false;
    }
    // The project has a file name now, so this call writes the file instead of coming back here
    // for another dialog.
    return on_saveAction_triggered();
}

void MainWindow::on_update_triggered()
{
    on_update_triggered(true);
}

// A timed check is not interactive: its failure appears in the status bar only, without a dialog.
void MainWindow::on_updateTimer_timeout()
{
    on_update_triggered(false);
}

void MainWindow::on_update_triggered(bool interactive)
{
    // Kept in a member because the outcome arrives through the server's signals, whose handlers
    // read it to decide how much to show the user.
    m_interactiveUpdateCheck = interactive;
    if (kelm::update::qt::Server* server = updateServer()) {
        server->checkForUpdates(QStringLiteral("Quorva"), true);
    }
}

void MainWindow::on_updateCheckFinished(int major, int minor, int patch, int build,
                                        const QString& link, const QString& password,
                                        const QString& changes)
{
    Q_UNUSED(password); // the download's password is not shown
    kelm::qt::UpdateManager& manager = kelm::qt::UpdateManager::singleton();
    manager.setStatusBar(m_statusBar);
    manager.setUseStatusBar(true);
    manager.invoke(major, minor, patch, build, link, changes, m_interactiveUpdateCheck);
}

void MainWindow::on_updateCheckFailed(const QString& text)
{
    m_statusBar->showMessage(text, UpdateFailureMillis);
    if (m_interactiveUpdateCheck) {
        // The box belongs to the active window, which may be an open dialog rather than this
        // window.
        prompter().information(QApplication::activeWindow(), tr("Software update"), text);
    }
}

void MainWindow::on_undoText_changed(const QString& text)
{
    // An empty stack has no text to show: the entry reads "Undo" as after a language change.
    Actions::singleton().undoAction->setText(
        text.isEmpty() ? Actions::tr("Undo") : QStringLiteral("Undo '") + text + QLatin1Char('\''));
}

// With the redo text Move the entry reads Redo 'Move'. The plain word comes from Actions::tr, so
// it uses the same translation as Actions::translate.
void MainWindow::on_redoText_changed(const QString& text)
{
    Actions::singleton().redoAction->setText(
        text.isEmpty() ? Actions::tr("Redo") : QStringLiteral("Redo '") + text + QLatin1Char('\''));
}

void MainWindow::on_recentFilesTriggered(const QString& fileName)
{
    Q_UNUSED(fileName);
}

void MainWindow::on_options_triggered()
{
    auto* dialog = new option::Dialog(this, Actions::singleton().optionsAction);
    dialog->show();
}

void MainWindow::on_showAboutDialog_triggered()
{
    showAbout(tr("About Dolvane"));
}

void MainWindow::on_showHelpContents_triggered()
{
    showHelpFile(QStringLiteral("/Dolvane_en.chm"));
}

void MainWindow::on_showGermanHelpContents_triggered()
{
    showHelpFile(QStringLiteral("/Dolvane_de.chm"));
}

bool MainWindow::maybeSave()
{
    return askToSaveProject(project::Project::singleton().isModified());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Nothing has been taken down at this point, so refusing the event leaves a fully working
    // window.
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    // Cut only once the close is certain; from here on changes in the project no longer reach its
    // listeners while the program shuts down.
    project::Project::singleton().cutSignalConnections();
    saveGuiSettings();
    event->accept();
}

} // namespace dolvane
