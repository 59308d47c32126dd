/*
 * Wires the recognition task together: its action, its stored settings, the view and the
 * controller.
 */
#include "configclient/tasks/recognition/Task.h"

#include <QAction>

#include "configclient/tasks/recognition/Controller.h"
#include "configclient/tasks/recognition/View.h"
#include "configclient/tasks/recognition/ViewSettingsDialog.h"

namespace dolvane::tasks::recognition {

Task::Task(quorva::com::client::Client& client, project::ConfigurationChanges& changes)
    : dolvane::tasks::Task(QIcon(QStringLiteral(":/images/icons/robot16.png")),
                           QStringLiteral("Object Recognition"))
{
    auto* viewSettings = new QAction(QIcon(QStringLiteral(":/images/icons/viewsettings16.png")),
                                     QStringLiteral("View Settings"), this);
    connect(viewSettings, &QAction::triggered, this, &Task::showViewSettings);
    // Must come before the controller is built, because that makes its buttons from the actions
    // present at that moment.
    addAction(viewSettings);
    // Loaded before the view exists, since the view reads these settings when it paints.
    settings.load();
    setHelpId(HelpId);
    setView(new View(*this, client, changes));
    setController(new Controller(*this));
}

Task::~Task()
{
    settings.save();
}

View* Task::recognitionView() const
{
    // The cast holds because the constructor installs a View.
    return static_cast<View*>(view());
}

void Task::showViewSettings()
{
    ViewSettingsDialog dialog(settings);
    dialog.exec();
}

} // namespace dolvane::tasks::recognition
