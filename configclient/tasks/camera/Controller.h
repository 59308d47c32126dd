#pragma once

#include "configclient/tasks/ControllerWidget.h"

class QLineEdit;

namespace dolvane::tasks::camera {

class QHistoryComboBox;
class Task;

// The camera task's panel: login, password and address of the camera, and one button per
// action of the task. Typing stores into the task's settings at once; Enter in the address
// connects.
class Controller : public ControllerWidget {
    Q_OBJECT

public:
    explicit Controller(Task* task);

    QLineEdit* loginEdit;
    QLineEdit* passwordEdit;
    QHistoryComboBox* addressBox;
};

} // namespace dolvane::tasks::camera
