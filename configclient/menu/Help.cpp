#include "configclient/menu/Help.h"

#include "configclient/Actions.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::menu {

Help::Help(QWidget* parent) : QMenu(parent)
{
    const dolvane::Actions& actions = dolvane::Actions::singleton();
    addAction(actions.showHelpContentsAction);
    addAction(actions.showGermanHelpContentsAction);
    addSeparator();
    addAction(actions.updateAction);
    addAction(actions.showAboutDialogAction);
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &Help::translate);
    translate();
}

void Help::translate()
{
    setTitle(tr("&Help"));
}

} // namespace dolvane::menu
