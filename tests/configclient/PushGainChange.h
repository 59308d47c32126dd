#pragma once

// Changes the camera configuration through the project's undo stack, as a settings page does.

#include <QString>
#include <cstdint>

#include "configclient/project/Project.h"

namespace dolvane::test {

inline void pushGainChange(const QString& text, std::int32_t gain)
{
    dolvane::project::Project& project = dolvane::project::Project::singleton();
    quorva::camera::CameraConfig config = project.client().cameraConfig();
    config.Gain = gain;
    project.changes().setCameraConfig(config, text);
}

} // namespace dolvane::test
