#include "configclient/tasks/camera/CameraSettings.h"

namespace dolvane::tasks::camera {

CameraSettings::CameraSettings() : login(tr("user")), password(tr("lanterns")), address("127.0.0.1")
{
}

} // namespace dolvane::tasks::camera
