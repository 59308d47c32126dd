#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <initializer_list>

class QAction;
class QFileInfo;
class QSystemTrayIcon;

namespace quorva::gui {

// What the main windows of both client programs do alike, for the program named in the
// constructor: the title "<program> <version> - <file or project name> [*]", a tray icon where
// the desktop has a tray, the window layout kept in the settings (group "gui", keys "geometry"
// and "state"), the about box, the help files below the "helpdir" setting and the question
// whether to save a modified project. Boxes go through prompter().
class ProgramWindow : public QMainWindow {
    Q_OBJECT

public:
    // The version of the running build as the programs show it.
    static QString versionText();

    const QString& program() const { return m_program; }
    // The tray icon, null where the desktop has no tray.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }

    // "<program> <version> - <shownName> [*]".
    QString titleFor(const QString& shownName) const;

    // Stores and restores the window's geometry and its docks' and tool bars' places.
    void saveGuiSettings();
    void restoreGuiSettings();

protected:
    explicit ProgramWindow(const QString& program);

    // Title from the project's file name (its name while it has no file) and the modified mark.
    void showProjectTitle(const QFileInfo& file, const QString& projectName, bool modified);

    // Where the desktop has a tray: an icon with the tool tip "<program> <version>" and a menu
    // of the entries, a separator and the exit action.
    void createTrayIcon(const QString& iconFile, std::initializer_list<QAction*> entries,
                        QAction* exitAction);

    // The about box: "<program> <version>" and the credits.
    void showAbout(const QString& title);
    // Opens a help file (a name starting with '/') of the help folder in the desktop's viewer;
    // a warning box says why when it cannot.
    void showHelpFile(const QString& fileName);
    // The save question for a modified project: save (true when it was saved), discard (true)
    // or cancel (false). Unmodified: true without asking.
    bool askToSaveProject(bool modified, const std::function<bool()>& save);

private:
    QString m_program;
    QSystemTrayIcon* m_trayIcon = nullptr;
};

} // namespace quorva::gui
