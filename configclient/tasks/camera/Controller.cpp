/*
 * Builds the connection form and wires it one way: the settings fill the fields once, and from
 * then on each edit is written straight back through the settings' slots. Nothing here carries
 * later changes of the settings into the fields. Below them, each of the task's actions gets a
 * button.
 */
#include "configclient/tasks/camera/Controller.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include "configclient/tasks/camera/CameraSettings.h"
#include "configclient/tasks/camera/QHistoryComboBox.h"
#include "configclient/tasks/camera/Task.h"

namespace dolvane::tasks::camera {

Controller::Controller(Task* task)
    : loginEdit(new QLineEdit), passwordEdit(new QLineEdit), addressBox(new QHistoryComboBox)
{
    CameraSettings& settings = task->settings();
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("Login:")), 0, 0);
    loginEdit->setText(settings.login);
    grid->addWidget(loginEdit, 0, 1);
    grid->addWidget(new QLabel(tr("Password:")), 1, 0);
    passwordEdit->setText(settings.password);
    passwordEdit->setEchoMode(QLineEdit::Password);
    grid->addWidget(passwordEdit, 1, 1);
    grid->addWidget(new QLabel(tr("IP address:")), 2, 0);
    addressBox->setEditText(settings.address);
    grid->addWidget(addressBox, 2, 1);

    // Connected after the fields are filled, so the initial texts are not written back.
    connect(loginEdit, &QLineEdit::textChanged, &settings, &CameraSettings::setLogin);
    connect(passwordEdit, &QLineEdit::textChanged, &settings, &CameraSettings::setPassword);
    connect(addressBox, &QComboBox::editTextChanged, &settings, &CameraSettings::setAddress);
    connect(addressBox, &QHistoryComboBox::triggered, task, &Task::connectToServer);

    grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Ignored, QSizePolicy::Fixed), 3, 0, 1, 2);
    int row = 4;
    for (QAction* action : task->actions()) {
        auto* button = new QToolButton;
        // The action supplies text, icon and enabled state, and a click triggers it.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setMinimumHeight(26);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        grid->addWidget(button, row++, 0, 1, 2);
    }
    // row is now one past the last button: two actions would fill rows 4 and 5, and row 6 would
    // take the spare height.
    grid->setRowStretch(row, 1);
}

} // namespace dolvane::tasks::camera
