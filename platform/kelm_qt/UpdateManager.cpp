/*
 * Compares a found version with the program's own and words the message for the user. Call
 * setProduct first, since by default the own version counts as 0.0.0 build 0. invoke asks isNewer
 * and then reports to the status bar, the prompter, both or neither.
 */
#include "platform/kelm_qt/UpdateManager.h"

#include <QStatusBar>
#include <QStringList>
#include <QWidget>

#include <array>

#include "client/gui/Prompter.h"

namespace kelm::qt {

void UpdateManager::setProduct(const QString& product, const QString& versionText, int build,
                               QWidget* window)
{
    m_product = product;
    m_versionText = versionText;
    m_build = build;
    // The QPointer turns null if the window is destroyed first, so invoke does not pass on a
    // dangling pointer.
    m_window = window;
}

bool UpdateManager::isNewer(int major, int minor, int patch, int build) const
{
    // The version text starts with "major.minor.patch".
    const QStringList parts = m_versionText.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.'));
    // Missing or non-numeric parts count as 0: "2.5 beta" with build 7 becomes 2, 5, 0, 7.
    std::array<int, 4> own{0, 0, 0, m_build};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        own[static_cast<std::size_t>(i)] = parts.at(i).toInt();
    }
    const std::array<int, 4> found{major, minor, patch, build};
    // Arrays compare from the first element on, so 2.10.0 build 1 beats 2.9.9 build 500, and an
    // equal version is not newer.
    return found > own;
}

void UpdateManager::invoke(int major, int minor, int patch, int build, const QString& link,
                           const QString& changes, bool interactive)
{
    const QString version = QStringLiteral("%1.%2.%3 Build %4")
                                .arg(QString::number(major), QString::number(minor),
                                     QString::number(patch), QString::number(build));
    QString text;
    if (isNewer(major, minor, patch, build)) {
        text = tr("%1 %2 is available.").arg(m_product, version);
        // Comes before the interactive test so that an unattended check can still report here.
        if (m_useStatusBar && m_statusBar) {
            m_statusBar->showMessage(text, StatusMillis);
        }
        if (!interactive) {
            return;
        }
        if (!changes.isEmpty()) {
            text += QStringLiteral("\n\n") + changes;
        }
        if (!link.isEmpty()) {
            text += QStringLiteral("\n\n") + tr("Download: %1").arg(link);
        }
    } else {
        if (!interactive) {
            return;
        }
        // Names the program's own version, as the found one may be older.
        text = tr("%1 %2 is the newest version.").arg(m_product, m_versionText);
    }
    quorva::gui::prompter().information(m_window, tr("Software update"), text);
}

} // namespace kelm::qt
