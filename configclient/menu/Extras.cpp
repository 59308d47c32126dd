#include "configclient/menu/Extras.h"

#include "configclient/Actions.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::menu {

Extras::Extras(QWidget* parent) : QMenu(parent)
{
    const dolvane::Actions& actions = dolvane::Actions::singleton();
    addAction(actions.optionsAction);
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &Extras::translate);
    translate();
}

void Extras::translate()
{
    setTitle(tr("&Extras"));
}

} // namespace dolvane::menu
