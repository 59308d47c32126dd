/*
 * Creates the application object, starts the program, runs the event loop and tears everything
 * down, after a caught exception as well.
 */
#include <QIcon>
#include <cstdio>
#include <exception>

#include "client/gui/Application.h"
#include "configclient/MainWindow.h"
#include "configclient/Program.h"

int main(int argc, char** argv)
{
    quorva::gui::Application application(argc, argv);
    dolvane::Program::setApplicationNames();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/appicon/1/ressources/Dolvane48x48.png")));
    // Stays 1 if a std::exception ends the start or the loop.
    int code = 1;
    try {
        dolvane::Program::start(QCoreApplication::arguments());
        dolvane::MainWindow::singleton().show();
        code = QApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    }
    // Runs while the application object still exists, which widgets need until they are destroyed.
    dolvane::Program::tearDown();
    return code;
}
