#include "configclient/menu/Edit.h"

#include "configclient/Actions.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::menu {

Edit::Edit(QWidget* parent) : QMenu(parent)
{
    const dolvane::Actions& actions = dolvane::Actions::singleton();
    addAction(actions.undoAction);
    addAction(actions.redoAction);
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &Edit::translate);
    translate();
}

void Edit::translate()
{
    setTitle(tr("&Edit"));
}

} // namespace dolvane::menu
