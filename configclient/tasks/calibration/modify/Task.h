#pragma once

#include "configclient/tasks/Task.h"

class QWidget;

namespace dolvane::tasks::calibration {
class Calibration;
}

namespace dolvane::tasks::calibration::modify {

class Controller;

// The sub-task "Modify" of the calibration task: scales, offsets, rotation, their order and an
// exchange of the axes applied on top of the calibrated matrix. It shows the calibration task's
// view, which that task owns and deletes (this task's pointer to it clears itself then).
class Task : public dolvane::tasks::Task {
    Q_OBJECT

public:
    static constexpr int HelpId = 103;

    // `sharedView` and `calibration` outlive the task.
    Task(QWidget* sharedView, Calibration& calibration);

    Controller* modifyController() const;
};

} // namespace dolvane::tasks::calibration::modify
