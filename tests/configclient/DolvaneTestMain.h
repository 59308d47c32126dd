/*
 * Supplies a macro that expands to a complete main(), which hands the test class and
 * dolvane::Program to the shared runner and returns its result as the exit code.
 */
#pragma once

// main() of the configuration client's Qt Tests.

#include "configclient/Program.h"
#include "tests/support/gui/ProgramTestMain.h"

#define DOLVANE_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return quorva::test::runProgramTest<TestClass, dolvane::Program>(argc, argv);              \
    }
