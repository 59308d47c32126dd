#pragma once

#include <QMainWindow>
#include <QString>
#include <initializer_list>

class QAction;
class QFileInfo;
class QSystemTrayIcon;

namespace quorva::gui {

struct ProjectActions;

// What the main windows of both client programs do alike, for the program named in the
// constructor: the title "<program> <version> - <file or project name> [*]", a tray icon where
// the desktop has a tray, the window layout kept in the settings (group "gui", keys "geometry"
// and "state"), the about box, the help files below the "helpdir" setting, the question
// whether to save a modified project, and the project commands wired to the slots below.
// Boxes go through prompter().
class ProgramWindow : public QMainWindow {
    Q_OBJECT

public:
    // The smallest size the programs set for their windows.
    static constexpr int MinimumWidth = 700;
    static constexpr int MinimumHeight = 500;

    QSize sizeHint() const override { return QSize(980, 600); }

    // The version of the running build as the programs show it.
    static QString versionText();

    // The tray icon, null where the desktop has no tray.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }

    // "<program> <version> - <shownName> [*]".
    QString titleFor(const QString& shownName) const;

    // Stores and restores the window's geometry and its docks' and tool bars' places. Restoring
    // tells whether a stored geometry was there.
    void saveGuiSettings();
    bool restoreGuiSettings();

public slots:
    // The project commands, each program's own. Open, save and save as: false when the
    // project was not opened or saved.
    virtual void on_newProjectAction_triggered() = 0;
    virtual bool on_openAction_triggered() = 0;
    virtual bool on_saveAction_triggered() = 0;
    virtual bool on_saveAsAction_triggered() = 0;
    // Closes the window (which may still refuse in its close event).
    void on_exitAction_triggered();

protected:
    // Connects the project actions' triggered() to the slots above.
    ProgramWindow(const QString& program, const ProjectActions& actions);

    // Title from the project's file name (its name while it has no file) and the modified mark.
    void showProjectTitle(const QFileInfo& file, const QString& projectName, bool modified);

    // Where the desktop has a tray: an icon with the tool tip "<program> <version>" and a menu
    // of the entries, a separator and the exit action.
    void createTrayIcon(const QString& iconFile, std::initializer_list<QAction*> entries,
                        QAction* exitAction);

    // The about box: "<program> <version>" and the credits.
    void showAbout(const QString& title);
    // Opens a help file (a name starting with '/') of the help folder in the desktop's viewer,
    // or in the program's own help window where the desktop has none; a warning box says why
    // when it cannot (a missing page).
    void showHelpFile(const QString& fileName);
    // The save question for a modified project: save (true when on_saveAction_triggered()
    // saved it), discard (true) or cancel (false). Unmodified: true without asking.
    bool askToSaveProject(bool modified);

private:
    QString m_program;
    QSystemTrayIcon* m_trayIcon = nullptr;
};

} // namespace quorva::gui
