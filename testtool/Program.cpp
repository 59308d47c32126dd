/*
 * Creates and destroys the singletons around an event loop that the caller runs. The application
 * names are set first, start comes next and leaves showing the window to the caller, and tearDown
 * follows once the loop has ended.
 */
#include "testtool/Program.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include "client/gui/Prompter.h"
#include "platform/kelm_qt/FileHistory2.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "testtool/Actions.h"
#include "testtool/HelpDirSetting.h"
#include "testtool/MainWindow.h"
#include "testtool/project/Project.h"
#include "testtool/project/ProjectException.h"
#include "testtool/util/SignalManager.h"

namespace tirsel {

void Program::setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kelm"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kelm.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Tirsel"));
}

void Program::start(const QStringList& arguments)
{
    util::SignalManager::singleton();
    initHelpDirSetting();
    MainWindow& window = MainWindow::singleton();
    // Argument 0 is the program itself, so a project file given on the command line makes the size
    // 2 and sits at index 1.
    if (arguments.size() > 1 && !arguments.at(1).isEmpty()) {
        const QFileInfo file(arguments.at(1));
        try {
            project::Project::singleton().load(file);
        } catch (const project::ProjectException& e) {
            // The project stays the new one it was; the box comes once the window is shown.
            const QString text = e.message();
            // The text is copied because e is gone when the timer fires; with window as context,
            // the call is dropped if the window dies first.
            QTimer::singleShot(0, &window, [&window, text] {
                quorva::gui::prompter().critical(&window, MainWindow::tr("Error - Opening project"),
                                                 text);
            });
        }
        // Reached after a failed load too, so the title matches whichever project is current.
        window.onModifiedStatusChanged();
    }
}

void Program::tearDown()
{
    // The window holds a reference to the project, so it must go before it.
    MainWindow::destroySingleton();
    Actions::destroySingleton();
    project::Project::destroySingleton();
    util::SignalManager::destroySingleton();
    kelm::qt::FileHistory2::destroySingleton();
    kelm::qt::translation::Manager::destroySingleton();
}

} // namespace tirsel
