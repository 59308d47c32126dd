#include "configclient/tasks/camera/CameraSettings.h"

#include <QSettings>

namespace dolvane::tasks::camera {

namespace {

// Cameras leave the factory with this shell and FTP password; a site that changed it on its
// cameras puts its own under the settings key below.
const char* const FactoryPassword = QT_TRANSLATE_NOOP("dolvane::tasks::camera::CameraSettings",
                                                      "lanterns");

} // namespace

CameraSettings::CameraSettings()
    : login(tr("user")),
      password(QSettings().value(QString::fromLatin1(DefaultPasswordKey), tr(FactoryPassword))
                   .toString()),
      address("127.0.0.1")
{
}

} // namespace dolvane::tasks::camera
