#pragma once

// main() of the test tool's window tests: the program's own application object, its settings
// names, settings in Qt's test location (below the test's own HOME), and the program's teardown.

#include <QStandardPaths>
#include <QTest>

#include "client/gui/Application.h"
#include "testtool/Program.h"

#define TIRSEL_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        quorva::gui::Application application(argc, argv);                                         \
        tirsel::Program::setApplicationNames();                                                    \
        TestClass test;                                                                            \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        tirsel::Program::tearDown();                                                               \
        return result;                                                                             \
    }
