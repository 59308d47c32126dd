#include "testtool/menu/Help.h"

#include "platform/kelm_qt/translation/Manager.h"
#include "testtool/Actions.h"

namespace tirsel::menu {

Help::Help(QWidget* parent) : QMenu(parent)
{
    const Actions& actions = Actions::singleton();
    addAction(actions.helpContentsAction);
    addSeparator();
    addAction(actions.aboutAction);
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &Help::translate);
    translate();
}

void Help::translate()
{
    setTitle(tr("&Help"));
}

} // namespace tirsel::menu
