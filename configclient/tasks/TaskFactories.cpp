#include "configclient/tasks/TaskFactories.h"

#include "configclient/tasks/Task.h"

namespace dolvane::tasks {

std::vector<TaskFactory> defaultTaskFactories()
{
    std::vector<TaskFactory> factories;
    return factories;
}

} // namespace dolvane::tasks
