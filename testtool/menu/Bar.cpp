#include "testtool/menu/Bar.h"

#include "client/gui/FileMenu.h"
#include "platform/kelm_qt/FileHistory2.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "testtool/Actions.h"

namespace tirsel::menu {

using quorva::gui::ActionMenu;

Bar::Bar(QWidget* parent)
    : QMenuBar(parent),
      m_file(new quorva::gui::FileMenu(this, Actions::singleton(),
                                       kelm::qt::FileHistory2::singleton().menu())),
      m_view(new ActionMenu(this, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&View"),
                            {Actions::singleton().showProjectAction,
                             Actions::singleton().showLogAction,
                             Actions::singleton().showServerLogsAction})),
      m_help(new ActionMenu(
          this, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&Help"),
          {Actions::singleton().helpContentsAction, nullptr, Actions::singleton().aboutAction}))
{
    add(m_file);
    add(m_view);
    add(m_help);
}

void Bar::add(ActionMenu* menu)
{
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, menu, &ActionMenu::translate);
    addMenu(menu);
}

} // namespace tirsel::menu
