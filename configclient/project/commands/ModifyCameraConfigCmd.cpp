/*
 * Supplies the generic record command with a default text and the client's camera setter. The
 * setter lambda refers to the client, which therefore has to outlive every step built here.
 */
#include "configclient/project/commands/ModifyCameraConfigCmd.h"

namespace dolvane::windows::settings::camera {

ModifyCameraConfigCmd::ModifyCameraConfigCmd(quorva::com::client::Client& client,
                                             const quorva::camera::CameraConfig& before,
                                             const quorva::camera::CameraConfig& after,
                                             const QString& text)
    : RecordCommand(
          text.isEmpty() ? QStringLiteral("Modify camera configuration") : text, before, after,
          [&client](const quorva::camera::CameraConfig& config) { client.setCameraConfig(config); })
{
}

} // namespace dolvane::windows::settings::camera
