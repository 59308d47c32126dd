#include "testtool/menu/View.h"

#include "platform/kelm_qt/translation/Manager.h"
#include "testtool/Actions.h"

namespace tirsel::menu {

View::View(QWidget* parent) : QMenu(parent)
{
    const Actions& actions = Actions::singleton();
    addAction(actions.showProjectAction);
    addAction(actions.showLogAction);
    addAction(actions.showServerLogsAction);
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &View::translate);
    translate();
}

void View::translate()
{
    setTitle(tr("&View"));
}

} // namespace tirsel::menu
