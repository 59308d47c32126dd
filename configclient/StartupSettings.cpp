#include "configclient/StartupSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace dolvane {

void importStartupSettings()
{
    QSettings settings;
    const QString startupFile = QStringLiteral("dolvane.ini");
    if (QFileInfo(startupFile).isFile()) {
        const QSettings startup(startupFile, QSettings::IniFormat);
        for (const QString& key : {QStringLiteral("helpdir"), QStringLiteral("serverdir")}) {
            settings.setValue(key, startup.value(key, QString()).toString());
        }
        return;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    settings.setValue(QStringLiteral("helpdir"), dir + QStringLiteral("/../help"));
    settings.setValue(QStringLiteral("serverdir"), dir + QStringLiteral("/../server"));
}

} // namespace dolvane
