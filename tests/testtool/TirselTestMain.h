#pragma once

// main() of the test tool's window tests (settings below the test's own HOME).

#include "tests/support/gui/ProgramTestMain.h"
#include "testtool/Program.h"

#define TIRSEL_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return quorva::test::runProgramTest<TestClass, tirsel::Program>(argc, argv);               \
    }
