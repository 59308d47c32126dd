#include "configclient/menu/File.h"

#include "configclient/Actions.h"
#include "platform/kelm_qt/FileHistory.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::menu {

File::File(QWidget* parent) : QMenu(parent)
{
    const dolvane::Actions& actions = dolvane::Actions::singleton();
    addAction(actions.newProjectAction);
    addAction(actions.openAction);
    addAction(actions.saveAction);
    addAction(actions.saveAsAction);
    addSeparator();
    addMenu(kelm::qt::FileHistory::singleton().menu());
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

} // namespace dolvane::menu
