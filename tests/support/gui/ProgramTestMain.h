#pragma once

// main() of a desktop program's Qt Tests: the program's own application object (which shows
// exceptions from event handlers in the "Error" box), its settings names, settings in Qt's test
// location so the user's own are never touched, and the program's teardown after the run.

#include <QStandardPaths>
#include <QTest>

#include "client/gui/Application.h"

namespace quorva::test {

// `prepare` runs once the application object exists, before the program names its settings.
template <typename TestClass, typename Program>
int runProgramTest(int& argc, char** argv, void (*prepare)() = nullptr)
{
    QStandardPaths::setTestModeEnabled(true);
    quorva::gui::Application application(argc, argv);
    if (prepare != nullptr) {
        prepare();
    }
    Program::setApplicationNames();
    TestClass test;
    const int result = QTest::qExec(&test, argc, argv);
    Program::tearDown();
    return result;
}

} // namespace quorva::test
