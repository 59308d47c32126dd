#pragma once

// Helpers of the tests that run the configuration client's real main window on an X display:
// saving a screenshot of the whole screen, and their main().

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <clocale>

#include "client/Client.h"
#include "client/gui/Application.h"
#include "configclient/MainWindow.h"
#include "configclient/Program.h"
#include "configclient/project/Project.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/camera/Task.h"
#include "tests/support/gui/ProgramTestMain.h"

namespace dolvane::test {

// Waits until the program's main window is mapped on the display.
inline bool waitForMainWindowOnDisplay()
{
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Dolvane"});
    return search.waitForFinished(15000) && search.exitCode() == 0;
}

// Raises the main window above every other, lets it repaint and saves the whole screen as a PNG
// file.
inline bool saveScreenshot(const QString& path)
{
    QProcess raise;
    raise.start("xdotool", {"search", "--onlyvisible", "--name", "^Dolvane", "windowraise"});
    if (!raise.waitForFinished(15000)) {
        return false;
    }
    QTest::qWait(500);
    QFile::remove(path);
    QProcess import;
    import.start("import", {"-window", "root", path});
    return import.waitForFinished(15000) && import.exitCode() == 0 && QFile::exists(path);
}

// The real program with its main window shown, working in a folder of its own, its camera task
// connected to the camera server program it started as its child (the build tree's, given as
// QUORVA_SERVER_PROGRAM).
class ConnectedProgram {
public:
    // Every step's failure is a warning and false.
    bool start()
    {
        if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path())) {
            qWarning("no working folder");
            return false;
        }
        dolvane::Program::start(QStringList());
        window().show();
        if (!QTest::qWaitForWindowExposed(&window())) {
            qWarning("the main window was not shown");
            return false;
        }
        m_camera = qobject_cast<dolvane::tasks::camera::Task*>(root().findTask("Camera"));
        if (m_camera == nullptr) {
            qWarning("no camera task");
            return false;
        }
        m_camera->localServer().setProgram(QUORVA_SERVER_PROGRAM);
        m_camera->connectAction()->trigger();
        if (!QTest::qWaitFor([this] { return client().state() == Client::Connected; }, 20000)) {
            qWarning("the camera task did not connect");
            return false;
        }
        return true;
    }

    ConnectedProgram() = default;
    ConnectedProgram(const ConnectedProgram&) = delete;
    ConnectedProgram& operator=(const ConnectedProgram&) = delete;
    // A test that failed on the way still ends the child server.
    ~ConnectedProgram()
    {
        if (!m_stopped) {
            stop();
        }
    }

    // Disconnects, waits for the child server to end and returns to the previous folder.
    bool stop()
    {
        m_stopped = true;
        bool ended = m_camera == nullptr;
        if (m_camera != nullptr) {
            m_camera->disconnectAction()->trigger();
            ended = QTest::qWaitFor([this] { return client().state() == Client::Disconnected; },
                                    10000) &&
                    QTest::qWaitFor([this] { return !m_camera->localServer().isRunning(); }, 15000);
        }
        QDir::setCurrent(m_previous);
        return ended;
    }

    dolvane::MainWindow& window() { return dolvane::MainWindow::singleton(); }
    dolvane::tasks::RootTask& root() { return dolvane::tasks::RootTask::singleton(); }
    dolvane::tasks::camera::Task& camera() { return *m_camera; }
    quorva::com::client::Client& client()
    {
        return dolvane::project::Project::singleton().client();
    }

    // Chooses the task in the task tree as a user does, by a click on its item, so that the
    // tree's selection matches the view shown. False when the item is missing or not chosen.
    bool chooseTask(const QString& name)
    {
        QTreeWidget* tree = root().tree();
        const QList<QTreeWidgetItem*> items =
            tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (items.size() != 1) {
            qWarning("the task tree has no single item of that name");
            return false;
        }
        tree->scrollToItem(items.front());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(items.front()).center());
        return tree->currentItem() == items.front();
    }

    template <class T> T* task(const QString& name)
    {
        return qobject_cast<T*>(root().findTask(name));
    }

private:
    using Client = quorva::com::client::Client;

    QTemporaryDir m_dir;
    QString m_previous = QDir::currentPath();
    dolvane::tasks::camera::Task* m_camera = nullptr;
    bool m_stopped = false;
};

} // namespace dolvane::test

// main() of such a test: the program's application object and settings names, settings in Qt's
// test location, and C number formatting as the program has it.
#define DOLVANE_SCREENSHOT_TEST_MAIN(TestClass)                                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return quorva::test::runProgramTest<TestClass, dolvane::Program>(                          \
            argc, argv, [] { std::setlocale(LC_NUMERIC, "C"); });                                  \
    }
