#pragma once

#include <memory>
#include <optional>

#include "server/MyLogView.h"

namespace quorva::com::server {

class Server;
class StdoutRedirector;

// The quorva_server program around its camera server: the log window that shows standard
// output, the start with its error report, and the choice between a window and headless running.
class ServerProgram {
public:
    // To be called before the application object exists. Without a display the program runs
    // headless (Qt's offscreen platform) instead of failing in the platform start; with one that
    // cannot be opened it falls back to headless the same way. A platform named in
    // QT_QPA_PLATFORM is left as it is.
    static void chooseDisplayFallback();

    // True on a platform without a screen (offscreen, minimal): nobody sees the window.
    static bool isHeadless();

    // Builds the window. With a display, standard output is redirected into it; headless the
    // echo goes to the terminal alone and the window does no work per line.
    ServerProgram(Server& server, bool headless);
    // Ends the redirection.
    ~ServerProgram();
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    MyLogView& window() { return m_window; }

    // Shows the window and starts the server. A failed start is written to standard error as
    // "Error: " + its text, and also into the log window, which stays open; headless it returns
    // the exit code to end with at once (1). Nothing means: run the event loop.
    std::optional<int> start();

private:
    void report(const std::string& line);

    Server& m_server;
    const bool m_headless;
    MyLogView m_window;
    std::unique_ptr<StdoutRedirector> m_redirector;
};

} // namespace quorva::com::server
