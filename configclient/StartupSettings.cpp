#include "configclient/StartupSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include "configclient/SettingsKeys.h"

namespace dolvane {

void importStartupSettings()
{
    const auto& helpDir = SettingsKeys::Common::helpDir;
    const auto& serverDir = SettingsKeys::serverDir;
    const QString startupFile = QStringLiteral("dolvane.ini");
    if (QFileInfo(startupFile).isFile()) {
        // Both keys default to empty, so a key the file lacks is stored empty.
        const QSettings startup(startupFile, QSettings::IniFormat);
        helpDir.setValue(helpDir.value(startup));
        serverDir.setValue(serverDir.value(startup));
        return;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    helpDir.setValue(dir + QStringLiteral("/../help"));
    serverDir.setValue(dir + QStringLiteral("/../server"));
}

} // namespace dolvane
