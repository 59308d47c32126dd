/*
 * Turns a help file name and a context number into the path of an HTML page and shows that page.
 * Both display calls build the page and the contents path with pageOf and end in open, which
 * refuses a missing page, then tries the desktop if it is chosen and otherwise uses the program's
 * own window. The viewer choice is process-wide state behind chosenViewer and is read anew on each
 * open.
 */
#include "platform/htmlhelp/HtmlHelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <atomic>

#include "platform/htmlhelp/HelpWindow.h"

namespace htmlhelp {

namespace {
// The local static is built on the first call, so the choice is ready even during static
// initialisation; the atomic lets threads set and read it without a lock.
std::atomic<HtmlHelp::Viewer>& chosenViewer()
{
    static std::atomic<HtmlHelp::Viewer> viewer{HtmlHelp::Viewer::Automatic};
    return viewer;
}

// The desktop file xdg-mime names for HTML pages, empty when it names none (or is missing).
QString htmlHandler()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    // Bounds how long opening help can block. A missing xdg-mime also ends here, because waiting
    // for a process that did not start fails.
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished();
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        return QString();
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}
} // namespace

void HtmlHelp::setViewer(Viewer viewer)
{
    chosenViewer().store(viewer);
}

HtmlHelp::Viewer HtmlHelp::viewer()
{
    return chosenViewer().load();
}

bool HtmlHelp::desktopHasViewer()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return false;
    }
    if (!qEnvironmentVariableIsEmpty("BROWSER")) {
        return true;
    }
    // xdg-open, which the desktop services call, hands a page to this handler; without one it
    // fails after the call has already reported success.
    const QString handler = htmlHandler();
    // The named desktop file must also be found among the installed applications, since a default
    // can outlive the program it names.
    return !handler.isEmpty() &&
           !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, handler).isEmpty();
}

QString HtmlHelp::folderOf(const QString& helpFile)
{
    const QFileInfo file(helpFile);
    QString name = file.fileName();
    // "/help/Dolvane_en.CHM" gives "/help/Dolvane_en"; a name without the ending is taken as the
    // folder name unchanged.
    if (name.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    return file.path() + QLatin1Char('/') + name;
}

QString HtmlHelp::pageOf(const QString& helpFile, int context)
{
    // Context 0 is an ordinary page, "context-0.html"; only negative numbers mean the contents.
    const QString page =
        context < 0 ? QStringLiteral("index.html") : QStringLiteral("context-%1.html").arg(context);
    return folderOf(helpFile) + QLatin1Char('/') + page;
}

HtmlHelp::Result HtmlHelp::displayTopics(const QString& helpFile, QWidget* owner)
{
    return open(pageOf(helpFile, -1), pageOf(helpFile, -1), owner);
}

HtmlHelp::Result HtmlHelp::displayContext(const QString& helpFile, int context, QWidget* owner)
{
    return open(pageOf(helpFile, context), pageOf(helpFile, -1), owner);
}

HtmlHelp::Result HtmlHelp::open(const QString& page, const QString& contents, QWidget* owner)
{
    const QFileInfo file(page);
    if (!file.isFile()) {
        return {QStringLiteral("The help page %1 could not be found.")
                    .arg(QDir::toNativeSeparators(file.absoluteFilePath()))};
    }
    const Viewer chosen = viewer();
    const bool desktop =
        chosen == Viewer::Desktop || (chosen == Viewer::Automatic && desktopHasViewer());
    // When openUrl returns false, control falls through to the help window.
    if (desktop && QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()))) {
        return {};
    }
    HelpWindow::showPage(file.absoluteFilePath(), QFileInfo(contents).absoluteFilePath(), owner);
    return {};
}

} // namespace htmlhelp
