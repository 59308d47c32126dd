#include "testtool/menu/File.h"

#include "platform/kelm_qt/FileHistory2.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "testtool/Actions.h"

namespace tirsel::menu {

File::File(QWidget* parent) : QMenu(parent)
{
    const Actions& actions = Actions::singleton();
    addAction(actions.newProjectAction);
    addAction(actions.openAction);
    addAction(actions.saveAction);
    addAction(actions.saveAsAction);
    addSeparator();
    addMenu(kelm::qt::FileHistory2::singleton().menu());
    addSeparator();
    addAction(actions.exitAction);
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &File::translate);
    translate();
}

void File::translate()
{
    setTitle(tr("&File"));
}

} // namespace tirsel::menu
