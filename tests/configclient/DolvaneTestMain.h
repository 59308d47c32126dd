#pragma once

// main() of the configuration client's Qt Tests: the program's own application object (which
// shows exceptions from event handlers in the "Error" box), its settings names, and settings in
// Qt's test location so the user's own are never touched.

#include <QStandardPaths>
#include <QTest>

#include "client/gui/Application.h"
#include "configclient/Program.h"

#define DOLVANE_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        quorva::gui::Application application(argc, argv);                                          \
        dolvane::Program::setApplicationNames();                                                   \
        TestClass test;                                                                            \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        dolvane::Program::tearDown();                                                              \
        return result;                                                                             \
    }
