#pragma once

#include <QStringList>

namespace dolvane {

// The steps of the program between creating and destroying the application object, so that
// tests run the same start and teardown as main.
class Program {
public:
    // Organisation and application names that select the settings store.
    static void setApplicationNames();
    // Imports the start-up settings, creates the update-check object, builds the main window and
    // opens the project named by a non-empty first argument (a failure is shown in the "Error"
    // box and the start goes on).
    static void start(const QStringList& arguments);
    // Destroys the program's process-wide objects in a fixed order: the main window (with the
    // task tree), the update-check object (waiting a bounded time for a running check), the
    // project (which disconnects its client), the recording settings (which writes them), the
    // actions, the file history and the translation manager.
    static void tearDown();
};

} // namespace dolvane
