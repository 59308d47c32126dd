#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace quorva::com::server {

// Redirects the process's standard output into a pipe for as long as it lives: every complete
// line written to it is handed to the sink (on the redirector's own thread), and every byte is
// also written to the real standard output, so a headless server's log can still be read. A line
// longer than MaxLineBytes is handed on cut to that length; the rest of it is dropped.
class StdoutRedirector {
public:
    using Sink = std::function<void(const std::string& line)>;
    static constexpr std::size_t MaxLineBytes = 8192;

    // Throws quorva::Exception when the pipe cannot be set up; standard output is then unchanged.
    explicit StdoutRedirector(Sink sink);
    // Restores standard output and delivers a last unterminated line.
    ~StdoutRedirector();

    StdoutRedirector(const StdoutRedirector&) = delete;
    StdoutRedirector& operator=(const StdoutRedirector&) = delete;

private:
    void pump();

    Sink m_sink;
    int m_realStdout = -1;
    int m_readEnd = -1;
    std::thread m_thread;
};

} // namespace quorva::com::server
