#pragma once

#include <QStringList>

namespace tirsel {

// The steps of the program between creating and destroying the application object, so that
// tests run the same start and teardown as main.
class Program {
public:
    // Organisation, domain and application name "Tirsel", which select the settings store.
    static void setApplicationNames();
    // Creates the signal hub, writes the help folder setting, builds the main window and
    // loads the project named by a non-empty first argument. A project that cannot be loaded
    // is reported in the "Error - Opening project" box once the window is up, and the program
    // goes on with a new project.
    static void start(const QStringList& arguments);
    // Destroys the process-wide objects in a fixed order: the main window, the actions, the
    // project (which disconnects its client), the signal hub, the file history and the
    // translation manager.
    static void tearDown();
};

} // namespace tirsel
