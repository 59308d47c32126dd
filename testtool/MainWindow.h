#pragma once

#include <QString>

#include "client/gui/ExplicitSingleton.h"
#include "client/gui/ProgramWindow.h"

class QCloseEvent;
class QDockWidget;

namespace tirsel {

namespace menu {
class Bar;
}
namespace project {
class Project;
}
namespace statusbar {
class StatusBar;
}
namespace toolbar {
class Bar;
}
namespace windows {
class DockWindow;
}

// The test tool's main window. It owns no data: the project, its file and its client are
// Project::singleton()'s, which the window takes when it is built and hands to the windows,
// docks and dialogs it makes.
//
// Layout: menu bar (menu::Bar: File, View, Help), tool bar (toolbar::Bar), a central area, the
// docks "Project" (left, minimum 350 x 250) and "LogWindow" and "ServerLogWindow" (bottom, hidden
// at start), the status bar (statusbar::StatusBar) and a tray icon where the desktop has a tray.
// The docks are windows::DockWindow objects tied to the View actions of Actions; their content
// and the central area are set by the windows that fill them:
//   projectDock()->setWidget(view), logDock()->setWidget(view), serverLogDock()->setWidget(view),
//   setCentralWidget(visualizer)
// (or a DockWindow subclass put in place of the shell in the constructor, with the same object
// name and action; the saved layout refers to the docks by object name).
//
// Commands: the slots below and ProgramWindow's carry out the actions of Actions (new, open,
// recent file, save, save as, exit, connect toggle, about, what's-this, help). Every box and
// file dialog goes through quorva::gui::prompter(). Project errors are shown in "Error - Opening
// project" / "Error - Saving project" boxes; a failed open leaves the project and its file as
// they were.
class MainWindow : public quorva::gui::ProgramWindow,
                   public quorva::gui::ExplicitSingleton<MainWindow> {
    Q_OBJECT

public:
    ~MainWindow() override;

    // The path the save-as dialog suggests: the project file, else "<loadDirectory>/<name>.kzr"
    // ("./<name>.kzr" without a stored folder).
    QString saveAsSuggestion() const;

    // The save question: true when the work may go on (saved, discarded or not modified).
    bool maybeSaveProject();
    // The connection question: true when the client is not connected afterwards.
    bool maybeAbortConnection();

    menu::Bar* menuBarWidget() const { return m_menuBar; }
    toolbar::Bar* toolBar() const { return m_toolBar; }
    statusbar::StatusBar* mainStatusBar() const { return m_statusBar; }
    windows::DockWindow* projectDock() const { return m_projectDock; }
    windows::DockWindow* logDock() const { return m_logDock; }
    windows::DockWindow* serverLogDock() const { return m_serverLogDock; }

    // The least height a log dock gets when first shown without a saved layout.
    static constexpr int ReadableDockHeight = 240;

public slots:
    // Title and modified mark from the project.
    void onModifiedStatusChanged();
    void on_newProjectAction_triggered() override;
    bool on_openAction_triggered() override;
    bool on_saveAction_triggered() override;
    bool on_saveAsAction_triggered() override;
    void on_recentFilesTriggered(const QString& fileName);
    // Checked: the modal connect dialog; unchecked: disconnect. The action is then checked
    // exactly when the client is connected.
    void on_connectToServer_triggered(bool checked);
    void on_showAboutDialog_triggered();
    void on_whatsThis_triggered();
    void on_showHelpContents_triggered();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class quorva::gui::ExplicitSingleton<MainWindow>;
    MainWindow();

    // Loads the file as the project and puts it into the recent files; false (after the error
    // box) when it cannot be loaded.
    bool openProjectFile(const QString& fileName);
    void giveReadableHeight(QDockWidget* dock, bool visible);

    project::Project& m_project;
    menu::Bar* m_menuBar = nullptr;
    toolbar::Bar* m_toolBar = nullptr;
    statusbar::StatusBar* m_statusBar = nullptr;
    windows::DockWindow* m_projectDock = nullptr;
    windows::DockWindow* m_logDock = nullptr;
    windows::DockWindow* m_serverLogDock = nullptr;
    bool m_sizedDocks = false;
};

} // namespace tirsel
