/*
 * Builds the dock titled "Recorder" and fills it with a panel on the project's recorder and
 * client, passing showRecorderAction to the dock base.
 */
#include "configclient/windows/record/Window.h"

#include "configclient/Actions.h"
#include "configclient/windows/record/View.h"

namespace dolvane::windows::record {

Window::Window(QWidget* parent)
    : ViewDock(parent, QStringLiteral("RecordWindow"),
               QT_TRANSLATE_NOOP("dolvane::windows::DockWindow", "Recorder"),
               dolvane::Actions::singleton().showRecorderAction)
{
    setView(new View(this));
}

} // namespace dolvane::windows::record
