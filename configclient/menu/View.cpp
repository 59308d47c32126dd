#include "configclient/menu/View.h"

#include "configclient/Actions.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::menu {

View::View(QWidget* parent) : QMenu(parent)
{
    const dolvane::Actions& actions = dolvane::Actions::singleton();
    addAction(actions.showToolbarAction);
    addAction(actions.showTasksAction);
    addAction(actions.showLogAction);
    addAction(actions.showServerLogAction);
    addAction(actions.showRecorderAction);
    addAction(actions.showSettingsAction);
    addAction(actions.showUndoAction);
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &View::translate);
    translate();
}

void View::translate()
{
    setTitle(tr("&View"));
}

} // namespace dolvane::menu
