#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "configclient/tasks/RecordingMaskSink.h"

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::project {
class Project;
}

namespace dolvane::tasks {

class Task;

// Builds one top-level task of the tree.
using TaskFactory = std::function<std::unique_ptr<Task>()>;

// The program's top-level tasks in tree order (Camera, Calibration, Database, Object
// Recognition). A new task is added here with one line.
std::vector<TaskFactory> defaultTaskFactories();

// The sink through which the project's views hand their streaming selection to its frame
// recorder while it records.
RecordingMaskSink recordingSink(project::Project& project);

} // namespace dolvane::tasks
