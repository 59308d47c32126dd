#pragma once

#include <QAction>
#include <QObject>

#include "client/gui/ExplicitSingleton.h"
#include "client/gui/ProjectActions.h"

namespace dolvane {

// The commands of the menus as one set of shared actions, so that the menu bar, the tool bar,
// the docks and the tray icon show and trigger the same objects. What each does is wired by
// the main window, the docks and the tool bar. Texts follow the translation manager.
class Actions : public QObject,
                public quorva::gui::ProjectActions,
                public quorva::gui::ExplicitSingleton<Actions> {
    Q_OBJECT

public:
    ~Actions() override;

    QAction* undoAction;
    QAction* redoAction;
    QAction* showToolbarAction;
    QAction* showHelpContentsAction;
    QAction* showGermanHelpContentsAction;
    QAction* showAboutDialogAction;
    QAction* showTasksAction;
    QAction* showSettingsAction;
    QAction* showLogAction;
    QAction* showServerLogAction;
    QAction* showRecorderAction;
    QAction* showUndoAction;
    QAction* updateAction;
    QAction* optionsAction;

public slots:
    // Sets every text, tool tip and shortcut again (undo and redo back to "Undo" and "Redo").
    void translate();

private:
    friend class quorva::gui::ExplicitSingleton<Actions>;
    Actions();
};

} // namespace dolvane
