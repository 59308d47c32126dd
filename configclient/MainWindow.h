#pragma once

#include <QSize>
#include <QString>

#include "client/gui/ExplicitSingleton.h"
#include "client/gui/ProgramWindow.h"

namespace dolvane {

namespace tasks {
class Window;
}
namespace windows::settings {
class Window;
}
namespace windows::log {
class Window;
}
namespace windows::serverlog {
class Window;
}
namespace windows::record {
class Window;
}
namespace windows::undo {
class Window;
}
namespace statusbar {
class StatusBar;
}
namespace toolbar {
class Bar;
}

// The configuration client's main window: menu bar, the current task's view in the centre, the
// tasks, settings, log, server-log, recorder and undo docks, the status bar and a tray icon. It
// carries out the File actions on the project, keeps undo and redo in step with the project's
// undo stack, shows the project in its title, opens the help and the about box, and asks to
// save a modified project when it closes.
class MainWindow : public quorva::gui::ProgramWindow,
                   public quorva::gui::ExplicitSingleton<MainWindow> {
    Q_OBJECT

public:
    // How long a failed update check stays in the status bar.
    static constexpr int UpdateFailureMillis = 30000;

    // The camera image the central area shows at its own size on a first start.
    static constexpr QSize ImageSize{640, 480};

    MainWindow();
    // Destroys the task tree first, before the window's own widgets.
    ~MainWindow() override;

    // The size of a first start: the docks at their own widths beside a central area that
    // shows the camera image at its own size, within the screen's free area.
    QSize sizeHint() const override;

    // Title "Dolvane <version> - <file or project name> [*]" with the modified mark; Save and
    // Save As enabled only while the project is modified.
    void updateTitle();
    // Asks to save a modified project: true when the window may close.
    bool maybeSave();

    toolbar::Bar* toolBar() const { return m_toolBar; }
    tasks::Window* tasksWindow() const { return m_tasksWindow; }
    windows::settings::Window* settingsWindow() const { return m_settingsWindow; }
    windows::log::Window* logWindow() const { return m_logWindow; }
    windows::serverlog::Window* serverLogWindow() const { return m_serverLogWindow; }
    windows::record::Window* recordWindow() const { return m_recordWindow; }
    windows::undo::Window* undoWindow() const { return m_undoWindow; }
    statusbar::StatusBar* mainStatusBar() const { return m_statusBar; }

public slots:
    void onModifiedStatusChanged();
    void on_newProjectAction_triggered() override;
    bool on_openAction_triggered() override;
    bool on_saveAction_triggered() override;
    bool on_saveAsAction_triggered() override;
    void on_undoText_changed(const QString& text);
    void on_redoText_changed(const QString& text);
    void on_recentFilesTriggered(const QString& fileName);
    void on_options_triggered();
    void on_showAboutDialog_triggered();
    void on_showHelpContents_triggered();
    void on_showGermanHelpContents_triggered();
    // An update check on the user's request (the Update action).
    void on_update_triggered();
    // An update check that reports a failure only in the status bar. Nothing connects to it.
    void on_updateTimer_timeout();
    void on_update_triggered(bool interactive);
    void on_updateCheckFinished(int major, int minor, int patch, int build, const QString& link,
                                const QString& password, const QString& changes);
    // The text in the status bar for 30 s, and in a "Software update" box when the user asked.
    void on_updateCheckFailed(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showProjectError(const QString& message);

    toolbar::Bar* m_toolBar = nullptr;
    tasks::Window* m_tasksWindow = nullptr;
    windows::settings::Window* m_settingsWindow = nullptr;
    windows::log::Window* m_logWindow = nullptr;
    windows::serverlog::Window* m_serverLogWindow = nullptr;
    windows::record::Window* m_recordWindow = nullptr;
    windows::undo::Window* m_undoWindow = nullptr;
    statusbar::StatusBar* m_statusBar = nullptr;
    bool m_interactiveUpdateCheck = false;
};

} // namespace dolvane
