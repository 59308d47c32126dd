#include "configclient/windows/record/Window.h"

#include "configclient/Actions.h"
#include "configclient/windows/record/View.h"

namespace dolvane::windows::record {

Window::Window(QWidget* parent)
    : DockWindow(parent, QStringLiteral("RecordWindow"),
                 dolvane::Actions::singleton().showRecorderAction)
{
    setWidget(new View(this));
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Recorder"));
}

} // namespace dolvane::windows::record
