#pragma once

#include <QObject>
#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <QWidget>

#include "client/gui/ExplicitSingleton.h"

namespace kelm::qt {

// Tells the user about a version that an update check found: the program's own product,
// version text and build are given once; invoke() compares the found version with them.
class UpdateManager : public QObject, public quorva::gui::ExplicitSingleton<UpdateManager> {
    Q_OBJECT
public:
    // How long a found version stays in the status bar.
    static constexpr int StatusMillis = 30000;

    void setProduct(const QString& product, const QString& versionText, int build, QWidget* window);
    void setStatusBar(QStatusBar* statusBar) { m_statusBar = statusBar; }
    // Whether invoke() also reports in the status bar.
    void setUseStatusBar(bool on) { m_useStatusBar = on; }

    // A newer version (by major, minor, patch, then build) is reported in the status bar and,
    // when the user asked, in a "Software update" box with its changes and download link; an
    // equal or older one only when the user asked.
    void invoke(int major, int minor, int patch, int build, const QString& link,
                const QString& changes, bool interactive);

    // True when the found version is newer than the program's own.
    bool isNewer(int major, int minor, int patch, int build) const;

private:
    friend class quorva::gui::ExplicitSingleton<UpdateManager>;
    UpdateManager() = default;

    QString m_product;
    QString m_versionText;
    int m_build = 0;
    QPointer<QWidget> m_window;
    QPointer<QStatusBar> m_statusBar;
    bool m_useStatusBar = false;
};

} // namespace kelm::qt
