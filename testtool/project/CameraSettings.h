#pragma once

#include <QObject>
#include <QString>

namespace tirsel::project {

// Connection texts of the project's camera. Only the address is used for connecting; login and
// password are edited and stored with the project. The slots only assign.
class CameraSettings : public QObject {
    Q_OBJECT
public:
    // The default camera password of the tool's settings (SettingsKeys::Camera, "Mirsk" when
    // none is configured).
    static QString defaultPassword();

    // Login "root", the default password, address "127.0.0.1", name "Mirsk Smart Camera".
    explicit CameraSettings(QObject* parent = nullptr);

    // The values of a new project (the name becomes "Mirsk TAVR-K-M4D").
    void reset();

    QString login;
    QString password;
    QString address;
    QString name;

public slots:
    void setLogin(QString value);
    void setPassword(QString value);
    void setAddress(QString value);
    void setName(QString value);
};

} // namespace tirsel::project
