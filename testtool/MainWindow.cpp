#include "testtool/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QTimer>
#include <QWhatsThis>
#include <algorithm>

#include "client/gui/Prompter.h"
#include "platform/kelm_qt/FileHistory2.h"
#include "testtool/Actions.h"
#include "testtool/SettingsKeys.h"
#include "testtool/menu/Bar.h"
#include "testtool/project/Project.h"
#include "testtool/project/ProjectException.h"
#include "testtool/statusbar/StatusBar.h"
#include "testtool/tasks/camera/ConnectDialog.h"
#include "testtool/toolbar/Bar.h"
#include "testtool/visualizers/Visualizer.h"
#include "testtool/windows/DockWindow.h"
#include "testtool/windows/log/Window.h"
#include "testtool/windows/project/Window.h"
#include "testtool/windows/serverlog/Window.h"

namespace tirsel {

using quorva::com::client::Client;
using quorva::gui::prompter;

namespace {

const QString ProjectFilter = QStringLiteral("Tirsel Project Files (*.kzr)");
const auto& LoadDirectory = SettingsKeys::loadDirectory;

bool isConnected(const project::Project& project)
{
    return project.client.state() == Client::Connected;
}

} // namespace

// The window is the program's one place that takes the project: the windows, docks, status bar,
// actions and dialogs below are handed it (or only its client) from here.
MainWindow::MainWindow()
    : ProgramWindow(QStringLiteral("Tirsel"), Actions::singleton()),
      m_project(project::Project::singleton())
{
    Actions& actions = Actions::singleton();
    project::Project& project = m_project;
    actions.followConnection(project.client);

    m_menuBar = new menu::Bar(this);
    setMenuWidget(m_menuBar);
    m_toolBar = new toolbar::Bar(this);
    addToolBar(m_toolBar);

    // The docks' content is filled by the project tree, log and server log windows.
    setCentralWidget(new visualizers::Visualizer(this));
    m_projectDock = new windows::project::Window(this, actions.showProjectAction, project);
    m_projectDock->setMinimumSize(350, 250);
    addDockWidget(Qt::LeftDockWidgetArea, m_projectDock);
    m_logDock = new windows::log::Window(this, actions.showLogAction);
    addDockWidget(Qt::BottomDockWidgetArea, m_logDock);
    m_serverLogDock =
        new windows::serverlog::Window(this, actions.showServerLogsAction, project.client);
    addDockWidget(Qt::BottomDockWidgetArea, m_serverLogDock);
    // Tabs of one area, not two slivers side by side: each log gets the area's whole width.
    tabifyDockWidget(m_logDock, m_serverLogDock);
    m_logDock->hide();
    m_serverLogDock->hide();
    for (windows::DockWindow* dock : {m_logDock, m_serverLogDock}) {
        connect(dock, &QDockWidget::visibilityChanged, this,
                [this, dock](bool visible) { giveReadableHeight(dock, visible); });
    }

    m_statusBar = new statusbar::StatusBar(project, this);
    setStatusBar(m_statusBar);

    createTrayIcon(QStringLiteral(":/appicon/1/ressources/Tirsel16x16.png"),
                   {actions.helpContentsAction, actions.aboutAction}, actions.exitAction);

    connect(&kelm::qt::FileHistory2::singleton(), &kelm::qt::FileHistory2::triggered, this,
            &MainWindow::on_recentFilesTriggered);
    connect(actions.helpContentsAction, &QAction::triggered, this,
            &MainWindow::on_showHelpContents_triggered);
    connect(actions.aboutAction, &QAction::triggered, this,
            &MainWindow::on_showAboutDialog_triggered);
    connect(actions.whatsThisAction, &QAction::triggered, this,
            &MainWindow::on_whatsThis_triggered);
    connect(actions.connectAction, &QAction::triggered, this,
            &MainWindow::on_connectToServer_triggered);
    connect(&project, &project::Project::modifiedStatusChanged, this,
            &MainWindow::onModifiedStatusChanged);

    setMinimumSize(MinimumWidth, MinimumHeight);
    // A saved layout keeps the heights the user gave the docks.
    m_sizedDocks = SettingsKeys::Common::Gui::state.isStored();
    restoreGuiSettings();
    onModifiedStatusChanged();
}

MainWindow::~MainWindow()
{
    // QWidget's destructor closes the window and so hides the docks, when this class is gone.
    for (QDockWidget* dock : {m_logDock, m_serverLogDock}) {
        disconnect(dock, nullptr, this, nullptr);
    }
}

void MainWindow::giveReadableHeight(QDockWidget* dock, bool visible)
{
    // The docks' own size hints give a few rows only; the first time a log is shown without a
    // saved layout it gets a third of the window.
    if (!visible || m_sizedDocks) {
        return;
    }
    m_sizedDocks = true;
    QTimer::singleShot(0, this, [this, dock] {
        if (dock->isVisible()) {
            resizeDocks({dock}, {std::max(height() / 3, ReadableDockHeight)}, Qt::Vertical);
        }
    });
}

void MainWindow::onModifiedStatusChanged()
{
    showProjectTitle(m_project.fileInfo(), m_project.name, m_project.isModified());
}

QString MainWindow::saveAsSuggestion() const
{
    const QFileInfo file = m_project.fileInfo();
    if (!file.fileName().isEmpty()) {
        return file.filePath();
    }
    // Not the open dialog's default: with no folder stored the file goes to the current one.
    const QString folder = LoadDirectory.isStored() ? LoadDirectory.value() : QString();
    return (folder.isEmpty() ? QStringLiteral(".") : folder) + QLatin1Char('/') + m_project.name +
           QStringLiteral(".kzr");
}

bool MainWindow::maybeSaveProject()
{
    return askToSaveProject(m_project.isModified());
}

bool MainWindow::maybeAbortConnection()
{
    if (!isConnected(m_project)) {
        return true;
    }
    const QMessageBox::StandardButton answer = prompter().question(
        this, tr("Abort connection?"),
        tr("Tirsel is currently connected to Quorva Server. Would you like to abort the "
           "connection?"),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Warning);
    if (answer == QMessageBox::Yes) {
        m_project.client.disconnect();
    }
    return !isConnected(m_project);
}

void MainWindow::on_newProjectAction_triggered()
{
    if (maybeAbortConnection() && maybeSaveProject()) {
        m_project.newProject();
    }
}

bool MainWindow::openProjectFile(const QString& fileName)
{
    project::Project& project = m_project;
    const QFileInfo file(fileName);
    try {
        // The file becomes the project's only when it has been read: a failed open never
        // leaves the old project pointing at a file it did not come from.
        project.load(file);
    } catch (const project::ProjectException& e) {
        prompter().critical(this, tr("Error - Opening project"), e.message());
        return false;
    }
    kelm::qt::FileHistory2::singleton().add(project.fileInfo());
    onModifiedStatusChanged();
    return true;
}

bool MainWindow::on_openAction_triggered()
{
    if (!maybeAbortConnection() || !maybeSaveProject()) {
        return false;
    }
    const QString fileName = prompter().openFileName(this, tr("Open Tirsel project from file"),
                                                     LoadDirectory.value(), ProjectFilter);
    if (fileName.isEmpty()) {
        return false;
    }
    if (!openProjectFile(fileName)) {
        return false;
    }
    LoadDirectory.setValue(QFileInfo(fileName).absolutePath());
    return true;
}

void MainWindow::on_recentFilesTriggered(const QString& fileName)
{
    if (maybeSaveProject()) {
        openProjectFile(fileName);
    }
}

bool MainWindow::on_saveAction_triggered()
{
    project::Project& project = m_project;
    if (project.fileInfo().fileName().isEmpty()) {
        return on_saveAsAction_triggered();
    }
    try {
        project.save();
    } catch (const project::ProjectException& e) {
        prompter().critical(this, tr("Error - Saving project"), e.message());
        return false;
    }
    kelm::qt::FileHistory2::singleton().add(project.fileInfo());
    onModifiedStatusChanged();
    return true;
}

bool MainWindow::on_saveAsAction_triggered()
{
    const QString fileName = prompter().saveFileName(this, tr("Save Tirsel project to file"),
                                                     saveAsSuggestion(), ProjectFilter);
    if (fileName.isEmpty()) {
        return false;
    }
    project::Project& project = m_project;
    const QFileInfo file(fileName);
    if (file.fileName().isEmpty()) {
        prompter().critical(this, tr("Error"), project::Project::tr("File name is empty."));
        return false;
    }
    try {
        // Saved to the new file first: the project takes that file only once it holds it.
        project.save(file);
    } catch (const project::ProjectException& e) {
        prompter().critical(this, tr("Error - Saving project"), e.message());
        return false;
    }
    kelm::qt::FileHistory2::singleton().add(project.fileInfo());
    LoadDirectory.setValue(file.absolutePath());
    onModifiedStatusChanged();
    return true;
}

void MainWindow::on_connectToServer_triggered(bool checked)
{
    project::Project& project = m_project;
    if (checked) {
        tasks::camera::ConnectDialog dialog(&project.cameraSettings, project.client, this);
        dialog.exec();
    } else if (isConnected(project)) {
        project.client.disconnect();
    }
    Actions::singleton().connectAction->setChecked(isConnected(project));
}

void MainWindow::on_showAboutDialog_triggered()
{
    showAbout(QStringLiteral("About Tirsel"));
}

void MainWindow::on_whatsThis_triggered()
{
    QWhatsThis::enterWhatsThisMode();
}

void MainWindow::on_showHelpContents_triggered()
{
    showHelpFile(QStringLiteral("/Tirsel_en.chm"));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    project::Project& project = m_project;
    // A run in progress ends first (its dialog goes, its thread has ended): the questions below
    // and the saved project then see records that no longer change.
    project.stopRun();
    if (!maybeSaveProject() || !project.client.disconnect()) {
        event->ignore();
        return;
    }
    // Nothing of the project reaches this window's widgets while they go.
    QObject::disconnect(&project, nullptr, this, nullptr);
    saveGuiSettings();
    event->accept();
}

} // namespace tirsel
