/*
 * Lists how the top-level tasks are built from the shared project and connects their views to its
 * frame recorder. Building the list creates no task: each factory looks up the project singleton
 * only when it is called.
 */
#include "configclient/tasks/TaskFactories.h"

#include "configclient/project/Project.h"
#include "configclient/tasks/Task.h"
#include "configclient/tasks/calibration/Task.h"
#include "configclient/tasks/camera/Task.h"
#include "configclient/tasks/camera/View.h"
#include "configclient/tasks/database/Task.h"
#include "configclient/tasks/database/View.h"
#include "configclient/tasks/recognition/Task.h"
#include "configclient/tasks/recognition/View.h"

namespace dolvane::tasks {

// The sink holds a reference to the recorder, not a copy, so the recorder must outlive every view
// that keeps the sink.
RecordingMaskSink recordingSink(project::Project& project)
{
    recorder::FrameRecorder& recorder = project.recorder();
    return [&recorder](std::int32_t mask) { return recorder.keepWhileRecording(mask); };
}

std::vector<TaskFactory> defaultTaskFactories()
{
    std::vector<TaskFactory> factories;
    factories.emplace_back([] {
        project::Project& project = project::Project::singleton();
        auto task = std::make_unique<camera::Task>(project.client(), project.changes());
        // Set before the task is handed out, so the view's first request on being shown already
        // goes through the recorder.
        task->cameraView()->setRecordingMaskSink(recordingSink(project));
        return task;
    });
    // This task receives the recorder itself as a constructor argument instead of a sink set on
    // its view.
    factories.emplace_back([] {
        project::Project& project = project::Project::singleton();
        return std::make_unique<calibration::Task>(project.client(), project.changes(),
                                                   &project.recorder());
    });
    factories.emplace_back([] {
        project::Project& project = project::Project::singleton();
        auto task = std::make_unique<database::Task>(project.client(), project.changes());
        task->databaseView()->setRecordingMaskSink(recordingSink(project));
        return task;
    });
    factories.emplace_back([] {
        project::Project& project = project::Project::singleton();
        auto task = std::make_unique<recognition::Task>(project.client(), project.changes());
        task->recognitionView()->setRecordingMaskSink(recordingSink(project));
        return task;
    });
    return factories;
}

} // namespace dolvane::tasks
