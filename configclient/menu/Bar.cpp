#include "configclient/menu/Bar.h"

#include "client/gui/FileMenu.h"
#include "configclient/Actions.h"
#include "platform/kelm_qt/FileHistory.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::menu {

using quorva::gui::ActionMenu;

Bar::Bar(QWidget* parent) : QMenuBar(parent)
{
    const dolvane::Actions& actions = dolvane::Actions::singleton();
    add(new quorva::gui::FileMenu(this, actions, kelm::qt::FileHistory::singleton().menu()));
    add(new ActionMenu(this, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&Edit"),
                       {actions.undoAction, actions.redoAction}));
    add(new ActionMenu(this, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&View"),
                       {actions.showToolbarAction, actions.showTasksAction, actions.showLogAction,
                        actions.showServerLogAction, actions.showRecorderAction,
                        actions.showSettingsAction, actions.showUndoAction}));
    add(new ActionMenu(this, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&Extras"),
                       {actions.optionsAction}));
    add(new ActionMenu(this, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&Help"),
                       {actions.showHelpContentsAction, actions.showGermanHelpContentsAction,
                        nullptr, actions.updateAction, actions.showAboutDialogAction}));
}

void Bar::add(ActionMenu* menu)
{
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, menu, &ActionMenu::translate);
    addMenu(menu);
}

} // namespace dolvane::menu
