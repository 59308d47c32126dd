#pragma once

#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <memory>

class QMenu;

namespace kelm::qt {

// The recently opened or saved files of a program, newest first, kept in the program's settings
// (group "FileHistory", key "files", at most MaxFiles entries). menu() is a "Recent Files"
// submenu that lists them; choosing one emits triggered() with its path.
class FileHistory2 : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxFiles = 8;

    static FileHistory2& singleton();
    static void destroySingleton();

    ~FileHistory2() override;

    // Moves the file to the front (adding it when new) and stores the list.
    void add(const QFileInfo& file);
    QStringList files() const { return m_files; }
    // The submenu, owned by the history; it outlives the menus that show it.
    QMenu* menu();

signals:
    void triggered(const QString& fileName);

private:
    FileHistory2();
    void rebuildMenu();

    QStringList m_files;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace kelm::qt
