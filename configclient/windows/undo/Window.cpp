/*
 * Builds the undo dock by passing its identifier, title and show action to the base, then
 * installing the history view as content.
 */
#include "configclient/windows/undo/Window.h"

#include "configclient/Actions.h"
#include "configclient/windows/undo/View.h"

namespace dolvane::windows::undo {

Window::Window(QWidget* parent)
    : ViewDock(parent, QStringLiteral("UndoWindow"),
               QT_TRANSLATE_NOOP("dolvane::windows::DockWindow", "Undo"),
               dolvane::Actions::singleton().showUndoAction)
{
    setView(new View(this));
}

} // namespace dolvane::windows::undo
