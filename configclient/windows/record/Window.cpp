#include "configclient/windows/record/Window.h"

#include <QWidget>

#include "configclient/Actions.h"

namespace dolvane::windows::record {

Window::Window(QWidget* parent)
    : DockWindow(parent, QStringLiteral("RecordWindow"),
                 dolvane::Actions::singleton().showRecorderAction)
{
    setWidget(new QWidget(this));
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Recorder"));
}

} // namespace dolvane::windows::record
