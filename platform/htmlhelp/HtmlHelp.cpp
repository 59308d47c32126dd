#include "platform/htmlhelp/HtmlHelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace htmlhelp {

QString HtmlHelp::folderOf(const QString& helpFile)
{
    const QFileInfo file(helpFile);
    QString name = file.fileName();
    if (name.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    return file.path() + QLatin1Char('/') + name;
}

QString HtmlHelp::pageOf(const QString& helpFile, int context)
{
    const QString page =
        context < 0 ? QStringLiteral("index.html") : QStringLiteral("context-%1.html").arg(context);
    return folderOf(helpFile) + QLatin1Char('/') + page;
}

HtmlHelp::Result HtmlHelp::displayTopics(const QString& helpFile)
{
    return open(pageOf(helpFile, -1));
}

HtmlHelp::Result HtmlHelp::displayContext(const QString& helpFile, int context)
{
    return open(pageOf(helpFile, context));
}

HtmlHelp::Result HtmlHelp::open(const QString& page)
{
    const QFileInfo file(page);
    if (!file.isFile()) {
        return {QStringLiteral("The help page %1 could not be found.")
                    .arg(QDir::toNativeSeparators(file.absoluteFilePath()))};
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()))) {
        return {QStringLiteral("No program to show the help page %1 is available.")
                    .arg(QDir::toNativeSeparators(file.absoluteFilePath()))};
    }
    return {};
}

} // namespace htmlhelp
