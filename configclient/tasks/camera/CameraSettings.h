#pragma once

#include <QObject>
#include <QString>

namespace dolvane::tasks::camera {

// Login, password and dotted IPv4 address of the camera (or of this computer's server). The
// controller edits them; the connect dialog and the camera's install and removal read them while
// a modal dialog keeps the user from editing. GUI thread only.
class CameraSettings : public QObject {
    Q_OBJECT

public:
    // The password starts as SettingsKeys::Camera::defaultPassword.
    CameraSettings();

    QString login;
    QString password;
    QString address;

public slots:
    void setLogin(const QString& text) { login = text; }
    void setPassword(const QString& text) { password = text; }
    void setAddress(const QString& text) { address = text; }
};

} // namespace dolvane::tasks::camera
