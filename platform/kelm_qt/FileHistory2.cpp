/*
 * Keeps the recent files in step with the settings and with a menu built on demand. The list is
 * read once, at construction; each accepted add then reorders it, stores it and rebuilds the menu.
 * A singleton() call after destroySingleton() makes a new object that reads the settings again.
 */
#include "platform/kelm_qt/FileHistory2.h"

#include <QAction>
#include <QMenu>

#include "client/gui/CommonSettingsKeys.h"

namespace kelm::qt {

namespace {
std::unique_ptr<FileHistory2>& slot()
{
    static std::unique_ptr<FileHistory2> history;
    return history;
}

const auto& Files = quorva::gui::CommonSettingsKeys::FileHistory::files;
} // namespace

FileHistory2& FileHistory2::singleton()
{
    std::unique_ptr<FileHistory2>& history = slot();
    if (!history) {
        history.reset(new FileHistory2());
    }
    return *history;
}

// Ends the menu as well, and references from singleton() dangle afterwards. A widget must be
// destroyed before the QApplication, so call this in time.
void FileHistory2::destroySingleton()
{
    slot().reset();
}

FileHistory2::FileHistory2()
{
    m_files = Files.value();
    while (m_files.size() > MaxFiles) {
        m_files.removeLast();
    }
}

FileHistory2::~FileHistory2() = default;

void FileHistory2::add(const QFileInfo& file)
{
    const QString path = file.absoluteFilePath();
    // An empty path or one ending in a slash has no file name and is ignored.
    if (file.fileName().isEmpty()) {
        return;
    }
    // Removing first keeps a path from appearing twice: adding B to A, B, C gives B, A, C.
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > MaxFiles) {
        m_files.removeLast();
    }
    Files.setValue(m_files);
    rebuildMenu();
}

QMenu* FileHistory2::menu()
{
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>(tr("Recent Files"));
        rebuildMenu();
    }
    return m_menu.get();
}

void FileHistory2::rebuildMenu()
{
    if (!m_menu) {
        return;
    }
    m_menu->clear();
    int number = 1;
    for (const QString& path : m_files) {
        QAction* action = m_menu->addAction(
            QStringLiteral("&%1 %2").arg(QString::number(number++), QFileInfo(path).fileName()));
        action->setToolTip(path);
        // The path is captured by value because m_files changes with later adds.
        connect(action, &QAction::triggered, this, [this, path] { emit triggered(path); });
    }
    m_menu->setEnabled(!m_files.isEmpty());
}

} // namespace kelm::qt
