/*
 * Brings the program up and takes it down around the main window's life. The start fills the
 * settings store and creates the update object before it touches the window; the teardown begins
 * with the window and ends with the services it was built on.
 */
#include "configclient/Program.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "client/gui/Prompter.h"
#include "configclient/Actions.h"
#include "configclient/DolvaneConfig.h"
#include "configclient/MainWindow.h"
#include "configclient/StartupSettings.h"
#include "configclient/project/Project.h"
#include "configclient/project/ProjectException.h"
#include "configclient/update/UpdateServerInstance.h"
#include "platform/kelm_qt/FileHistory2.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane {

// Must run before the first default-constructed QSettings, which finds its store by these names.
void Program::setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kelm"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kelm.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Dolvane"));
}

void Program::start(const QStringList& arguments)
{
    importStartupSettings();
    createUpdateServer();
    MainWindow& window = MainWindow::singleton();
    // Element 0 is the program itself, so a project path on the command line makes the size 2 and
    // stands at index 1.
    if (arguments.size() > 1 && !arguments.at(1).isEmpty()) {
        try {
            project::Project::singleton().open(QFileInfo(arguments.at(1)));
        } catch (const project::ProjectException& e) {
            // Only a ProjectException ends here; other exceptions leave start() for the caller.
            quorva::gui::prompter().critical(&window, MainWindow::tr("Error"), e.message());
        }
        // Runs after a failed open too, so the title fits whatever project is then current.
        window.updateTitle();
    }
}

void Program::tearDown()
{
    MainWindow::destroySingleton();
    // Waits a bounded time for a running update check.
    destroyUpdateServer();
    project::Project::destroySingleton();
    DolvaneConfig::destroySingleton();
    Actions::destroySingleton();
    kelm::qt::FileHistory2::destroySingleton();
    // The menus connect to the manager when they are built, so it outlives the window that holds
    // them.
    kelm::qt::translation::Manager::destroySingleton();
}

} // namespace dolvane
