#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace dolvane::tasks {

class Task;

// Builds one top-level task of the tree.
using TaskFactory = std::function<std::unique_ptr<Task>()>;

// The program's top-level tasks in tree order (Camera, Calibration, Database, Object
// Recognition). A new task is added here with one line.
std::vector<TaskFactory> defaultTaskFactories();

} // namespace dolvane::tasks
