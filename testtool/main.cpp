/*
 * Runs the program from start to teardown and returns the event loop's exit code, or 1 when a
 * standard exception ends it early.
 */
#include <QIcon>
#include <cstdio>
#include <exception>

#include "client/gui/Application.h"
#include "testtool/MainWindow.h"
#include "testtool/Program.h"

int main(int argc, char** argv)
{
    quorva::gui::Application application(argc, argv);
    tirsel::Program::setApplicationNames();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/appicon/1/ressources/Tirsel48x48.png")));
    int code = 1;
    try {
        tirsel::Program::start(QCoreApplication::arguments());
        tirsel::MainWindow::singleton().show();
        code = QApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    }
    // Also reached after a caught exception; widgets must be destroyed while application still
    // exists.
    tirsel::Program::tearDown();
    return code;
}
