#include "testtool/HelpDirSetting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace tirsel {

void initHelpDirSetting()
{
    QString folder;
    if (QFileInfo::exists(QStringLiteral("tirsel.ini"))) {
        const QSettings startup(QStringLiteral("tirsel.ini"), QSettings::IniFormat);
        folder = startup.value(QStringLiteral("helpdir")).toString();
    } else {
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../help");
    }
    QSettings().setValue(QStringLiteral("helpdir"), folder);
}

} // namespace tirsel
