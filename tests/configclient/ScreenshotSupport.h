#pragma once

// Helpers of the tests that run the configuration client's real main window on an X display:
// saving a screenshot of the whole screen, and their main().

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>
#include <clocale>

#include "client/gui/Application.h"
#include "configclient/Program.h"

namespace dolvane::test {

// Waits until the program's main window is mapped on the display.
inline bool waitForMainWindowOnDisplay()
{
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Dolvane"});
    return search.waitForFinished(15000) && search.exitCode() == 0;
}

// Raises the main window above every other, lets it repaint and saves the whole screen as a PNG
// file.
inline bool saveScreenshot(const QString& path)
{
    QProcess raise;
    raise.start("xdotool", {"search", "--onlyvisible", "--name", "^Dolvane", "windowraise"});
    if (!raise.waitForFinished(15000)) {
        return false;
    }
    QTest::qWait(500);
    QFile::remove(path);
    QProcess import;
    import.start("import", {"-window", "root", path});
    return import.waitForFinished(15000) && import.exitCode() == 0 && QFile::exists(path);
}

} // namespace dolvane::test

// main() of such a test: the program's application object and settings names, settings in Qt's
// test location, and C number formatting as the program has it.
#define DOLVANE_SCREENSHOT_TEST_MAIN(TestClass)                                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        quorva::gui::Application application(argc, argv);                                          \
        std::setlocale(LC_NUMERIC, "C");                                                           \
        dolvane::Program::setApplicationNames();                                                   \
        TestClass test;                                                                            \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        dolvane::Program::tearDown();                                                              \
        return result;                                                                             \
    }
