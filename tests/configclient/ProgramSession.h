#pragma once

// What each test of the program's main window starts and ends with: settings cleared and a
// scripted prompter answering boxes, then the program's singletons torn down.

#include <QSettings>
#include <memory>

#include "configclient/Program.h"
#include "tests/support/gui/ScriptedPrompter.h"

namespace dolvane::test {

class ProgramSession {
public:
    // For a test's init().
    void start()
    {
        QSettings().clear();
        m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
    }
    // For a test's cleanup().
    void end()
    {
        dolvane::Program::tearDown();
        m_prompter.reset();
        QSettings().clear();
    }

    // The boxes asked since start().
    quorva::test::ScopedPrompter& prompter() { return *m_prompter; }

private:
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;
};

} // namespace dolvane::test
