/*
 * Stores the help folder anew on each call, overwriting the earlier setting: a startup ini file
 * wins over the default, which is relative to the program, not the working directory.
 */
#include "testtool/HelpDirSetting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include "testtool/SettingsKeys.h"

namespace tirsel {

void initHelpDirSetting()
{
    const auto& helpDir = SettingsKeys::Common::helpDir;
    QString folder;
    if (QFileInfo::exists(QStringLiteral("tirsel.ini"))) {
        const QSettings startup(QStringLiteral("tirsel.ini"), QSettings::IniFormat);
        folder = helpDir.value(startup);
    } else {
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../help");
    }
    helpDir.setValue(folder);
}

} // namespace tirsel
