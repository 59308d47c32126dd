#include "testtool/menu/Bar.h"

#include "testtool/menu/File.h"
#include "testtool/menu/Help.h"
#include "testtool/menu/View.h"

namespace tirsel::menu {

Bar::Bar(QWidget* parent)
    : QMenuBar(parent), m_file(new File(this)), m_view(new View(this)), m_help(new Help(this))
{
    addMenu(m_file);
    addMenu(m_view);
    addMenu(m_help);
}

} // namespace tirsel::menu
