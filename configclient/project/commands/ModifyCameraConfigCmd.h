#pragma once

#include <QString>

#include "client/Client.h"
#include "client/gui/RecordCommand.h"
#include "vision/camera/CameraConfig.h"

namespace dolvane::windows::settings::camera {

// Undo step of a camera configuration change (camera page and threshold editors): undo and redo
// hand the whole old or new record to the client's setCameraConfig (stored, sent while
// connected, notice of kind 4). An empty text names the step "Modify camera configuration".
class ModifyCameraConfigCmd : public quorva::gui::RecordCommand<quorva::camera::CameraConfig> {
public:
    ModifyCameraConfigCmd(quorva::com::client::Client& client,
                          const quorva::camera::CameraConfig& before,
                          const quorva::camera::CameraConfig& after, const QString& text);
};

} // namespace dolvane::windows::settings::camera
