#include "configclient/tasks/TaskFactories.h"

#include "configclient/project/Project.h"
#include "configclient/tasks/Task.h"
#include "configclient/tasks/camera/Task.h"
#include "configclient/tasks/recognition/Task.h"

namespace dolvane::tasks {

std::vector<TaskFactory> defaultTaskFactories()
{
    std::vector<TaskFactory> factories;
    factories.emplace_back([] {
        project::Project& project = project::Project::singleton();
        return std::make_unique<camera::Task>(project.client(), project.undoStack());
    });
    factories.emplace_back([] {
        project::Project& project = project::Project::singleton();
        return std::make_unique<recognition::Task>(project.client(), project.undoStack());
    });
    return factories;
}

} // namespace dolvane::tasks
