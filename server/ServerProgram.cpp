/*
 * Puts the camera server behind a log window: picks a Qt platform, sends standard output into the
 * window when there is a display, starts the server and reports a failed start. The platform
 * choice travels in an environment variable, so it must be made before Qt reads it. Window and
 * server are tied by two callbacks, one asking whether the server still serves and one stopping
 * it.
 */
#include "server/ServerProgram.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <exception>
#include <string>

#include "server/Server.h"
#include "server/StdoutRedirector.h"
#include "vision/Exception.h"
#include "vision/Version.h"

namespace quorva::com::server {

void ServerProgram::chooseDisplayFallback()
{
    // A variable that is set but empty also counts as a choice here, whereas an empty display
    // variable below counts as no display.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return;
    }
    // Qt tries the platforms of the list in order and takes the first that starts.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "wayland;xcb;offscreen");
    } else if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

bool ServerProgram::isHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

ServerProgram::ServerProgram(Server& server, bool headless)
    : m_server(server), m_headless(headless),
      m_window([&server] { return server.isServing(); }, [&server] { server.stop(); })
{
    m_window.setWindowTitle(
        QString("%1 %2").arg(QCoreApplication::applicationName(),
                             QString::fromStdString(quorva::Version::singleton().text())));
    if (!m_headless) {
        try {
            m_redirector = std::make_unique<StdoutRedirector>([this](const std::string& line) {
                m_window.appendLineFromAnyThread(QString::fromStdString(line));
            });
        } catch (const quorva::Exception& e) {
            // Without the redirection the program still runs, and report puts this line into the
            // window directly.
            report(std::string("Error: ") + e.what());
        }
    }
    m_window.setFixedSize(450, 350);
}

// Defined here because the unique_ptr needs the complete StdoutRedirector. The redirector is
// declared after the window and so destroyed first: its thread has ended before the window its
// sink writes to goes.
ServerProgram::~ServerProgram() = default;

std::optional<int> ServerProgram::start()
{
    m_window.show();
    try {
        m_server.start();
    } catch (const std::exception& e) {
        report(std::string("Error: ") + e.what());
        if (m_headless) {
            // Nobody would see the window: end instead of idling.
            return 1;
        }
    }
    return std::nullopt;
}

void ServerProgram::report(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // Standard error does not reach the window by itself.
    if (!m_headless) {
        m_window.appendLineFromAnyThread(QString::fromStdString(line));
    }
}

} // namespace quorva::com::server
