#pragma once

#include "configclient/tasks/ControllerWidget.h"

namespace dolvane::tasks::recognition {

class Task;

// The recognition task's controller: one button per action of the task ("View Settings").
class Controller : public ControllerWidget {
    Q_OBJECT

public:
    explicit Controller(Task& task);
};

} // namespace dolvane::tasks::recognition
