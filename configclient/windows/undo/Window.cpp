#include "configclient/windows/undo/Window.h"

#include "configclient/Actions.h"
#include "configclient/windows/undo/View.h"

namespace dolvane::windows::undo {

Window::Window(QWidget* parent)
    : DockWindow(parent, QStringLiteral("UndoWindow"), dolvane::Actions::singleton().showUndoAction)
{
    m_view = new View(this);
    setWidget(m_view);
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Undo"));
}

} // namespace dolvane::windows::undo
