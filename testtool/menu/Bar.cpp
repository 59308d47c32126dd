#include "testtool/menu/Bar.h"

#include "client/gui/FileMenu.h"
#include "platform/kelm_qt/FileHistory2.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "testtool/Actions.h"
#include "testtool/menu/Help.h"
#include "testtool/menu/View.h"

namespace tirsel::menu {

Bar::Bar(QWidget* parent)
    : QMenuBar(parent),
      m_file(new quorva::gui::FileMenu(this, Actions::singleton(),
                                       kelm::qt::FileHistory2::singleton().menu())),
      m_view(new View(this)), m_help(new Help(this))
{
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, m_file,
            &quorva::gui::FileMenu::translate);
    addMenu(m_file);
    addMenu(m_view);
    addMenu(m_help);
}

} // namespace tirsel::menu
