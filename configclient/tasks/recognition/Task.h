#pragma once

#include <cstdint>

#include "client/Client.h"
#include "configclient/tasks/Task.h"
#include "configclient/tasks/recognition/ViewSettings.h"

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::tasks::recognition {

class View;

// The task "Object Recognition": the result view, a controller with the button "View
// Settings", the view settings (read from the client settings when the task is built, written
// when it is destroyed) and the object the user selected in the view.
class Task : public dolvane::tasks::Task {
    Q_OBJECT

public:
    static constexpr int HelpId = 340;

    Task(quorva::com::client::Client& client, project::ConfigurationChanges& changes);
    ~Task() override;

    View* recognitionView() const;

    // ID of the frame object selected in the view; -1 none.
    std::int32_t selectedObjectId = -1;
    ViewSettings settings;

public slots:
    void showViewSettings();
};

} // namespace dolvane::tasks::recognition
