/*
 * Stacks one tool button for each action the task has at construction, and the buttons take text,
 * icon and enabled state from their actions.
 */
#include "configclient/tasks/recognition/Controller.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

#include "configclient/tasks/recognition/Task.h"

namespace dolvane::tasks::recognition {

Controller::Controller(Task& task)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    for (QAction* action : task.actions()) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        layout->addWidget(button, 0);
    }
    // Takes up the spare height, so the buttons stay together at the top.
    layout->addStretch();
    setLayout(layout);
}

} // namespace dolvane::tasks::recognition
