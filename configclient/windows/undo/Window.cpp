#include "configclient/windows/undo/Window.h"

#include <QWidget>

#include "configclient/Actions.h"

namespace dolvane::windows::undo {

Window::Window(QWidget* parent)
    : DockWindow(parent, QStringLiteral("UndoWindow"), dolvane::Actions::singleton().showUndoAction)
{
    setWidget(new QWidget(this));
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Undo"));
}

} // namespace dolvane::windows::undo
