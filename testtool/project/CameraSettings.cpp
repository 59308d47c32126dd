/*
 * Keeps four connection texts that begin with defaults, go back to defaults through reset() and
 * are replaced one at a time by the slots. The slots take their argument by value and move it into
 * the field; they check nothing and emit no signal, so code that shows these texts has to read the
 * fields again after a change.
 */
#include "testtool/project/CameraSettings.h"

#include "testtool/SettingsKeys.h"

namespace tirsel::project {

QString CameraSettings::defaultPassword()
{
    return SettingsKeys::Camera::defaultPassword.value();
}

CameraSettings::CameraSettings(QObject* parent)
    : QObject(parent), login(QStringLiteral("root")), password(defaultPassword()),
      address(QStringLiteral("127.0.0.1")), name(QStringLiteral("Mirsk Smart Camera"))
{
}

void CameraSettings::reset()
{
    login = QStringLiteral("root");
    password = defaultPassword();
    address = QStringLiteral("127.0.0.1");
    name = QStringLiteral("Mirsk TAVR-K-M4D");
}

void CameraSettings::setLogin(QString value)
{
    login = std::move(value);
}

void CameraSettings::setPassword(QString value)
{
    password = std::move(value);
}

void CameraSettings::setAddress(QString value)
{
    address = std::move(value);
}

void CameraSettings::setName(QString value)
{
    name = std::move(value);
}

} // namespace tirsel::project
