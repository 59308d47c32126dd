#pragma once

class QAction;
class QObject;

namespace quorva::gui {

// The project commands both programs have: new, open, save, save as and exit. A program's
// action set derives from it, creates them as its children first and gives them its own texts,
// icons and shortcuts.
struct ProjectActions {
    explicit ProjectActions(QObject* owner);

    QAction* newProjectAction;
    QAction* openAction;
    QAction* saveAction;
    QAction* saveAsAction;
    QAction* exitAction;
};

} // namespace quorva::gui
