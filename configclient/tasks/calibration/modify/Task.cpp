/*
 * Gives the shared calibration view a panel of its own by pairing it with a new Controller.
 */
#include "configclient/tasks/calibration/modify/Task.h"

#include "configclient/tasks/calibration/modify/Controller.h"

namespace dolvane::tasks::calibration::modify {

Task::Task(QWidget* sharedView, Calibration& calibration)
    : dolvane::tasks::Task(QStringLiteral("Modify"))
{
    setHelpId(HelpId);
    setView(sharedView);
    setController(new Controller(calibration));
}

Controller* Task::modifyController() const
{
    // The cast relies on the constructor having installed a Controller.
    return static_cast<Controller*>(controller());
}

} // namespace dolvane::tasks::calibration::modify
