/*
 * Starts the settings at the loopback address, so an unedited form connects to this computer.
 */
#include "configclient/tasks/camera/CameraSettings.h"

#include "configclient/SettingsKeys.h"

namespace dolvane::tasks::camera {

CameraSettings::CameraSettings()
    : login(tr("user")), password(SettingsKeys::Camera::defaultPassword.value()),
      address("127.0.0.1")
{
}

} // namespace dolvane::tasks::camera
