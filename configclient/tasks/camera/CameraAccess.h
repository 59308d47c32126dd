#pragma once

#include <QString>
#include <cstdint>

namespace dolvane::tasks::camera {

// Where and as whom the smart camera's shell and FTP server (and, once installed, its camera
// server) are reached. The dialogs copy it from the camera settings on the GUI thread, so the
// workers never read the settings object.
struct CameraAccess {
    QString address;
    QString login;
    QString password;
    std::uint16_t telnetPort = 23;
    std::uint16_t ftpPort = 21;
    std::uint16_t serverPort = 7453;
};

} // namespace dolvane::tasks::camera
