/*
 * Builds a menu from a list of actions and keeps the untranslated title, so that translate() can
 * look it up again after a language change.
 */
#include "client/gui/ActionMenu.h"

#include <QAction>
#include <QCoreApplication>

namespace quorva::gui {

// The title is kept as a pointer, not copied, so the text must outlive the menu, as a string
// literal does.
ActionMenu::ActionMenu(QWidget* parent, const char* title, std::initializer_list<QAction*> entries)
    : QMenu(parent), m_title(title)
{
    for (QAction* entry : entries) {
        if (entry == nullptr) {
            addSeparator();
        } else {
            addAction(entry);
        }
    }
    translate();
}

void ActionMenu::translate()
{
    setTitle(QCoreApplication::translate("quorva::gui::ActionMenu", m_title));
}

} // namespace quorva::gui
