/*
 * Creates bare actions as children of the given owner, so Qt deletes them together with it.
 */
#include "client/gui/ProjectActions.h"

#include <QAction>

namespace quorva::gui {

ProjectActions::ProjectActions(QObject* owner)
    : newProjectAction(new QAction(owner)), openAction(new QAction(owner)),
      saveAction(new QAction(owner)), saveAsAction(new QAction(owner)),
      exitAction(new QAction(owner))
{
}

} // namespace quorva::gui
