#pragma once

// Changes the camera configuration through the project's undo stack, as a settings page does.

#include <QString>
#include <cstdint>

#include "client/gui/RecordCommand.h"
#include "configclient/project/Project.h"

namespace dolvane::test {

inline void pushGainChange(const QString& text, std::int32_t gain)
{
    auto& client = dolvane::project::Project::singleton().client();
    quorva::camera::CameraConfig before = client.cameraConfig();
    quorva::camera::CameraConfig after = before;
    after.Gain = gain;
    dolvane::project::Project::singleton().undoStack().push(
        new quorva::gui::RecordCommand<quorva::camera::CameraConfig>(
            text, before, after,
            [&client](const quorva::camera::CameraConfig& c) { client.setCameraConfig(c); }));
}

} // namespace dolvane::test
