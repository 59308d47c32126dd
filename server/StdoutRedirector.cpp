#include "server/StdoutRedirector.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

#include "vision/Exception.h"

namespace quorva::com::server {

namespace {

// False when the descriptor no longer takes data.
bool writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

StdoutRedirector::StdoutRedirector(Sink sink) : m_sink(std::move(sink))
{
    int fds[2];
    if (::pipe(fds) != 0) {
        throw quorva::Exception("Couldn't redirect standard output.");
    }
    std::fflush(stdout);
    m_realStdout = ::dup(STDOUT_FILENO);
    if (m_realStdout < 0 || ::dup2(fds[1], STDOUT_FILENO) < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        if (m_realStdout >= 0) {
            ::close(m_realStdout);
        }
        throw quorva::Exception("Couldn't redirect standard output.");
    }
    ::close(fds[1]);
    m_readEnd = fds[0];
    m_thread = std::thread([this] { pump(); });
}

StdoutRedirector::~StdoutRedirector()
{
    std::fflush(stdout);
    // Putting the real standard output back closes the pipe's last write end, so the pump sees
    // the end of its input after it has passed on everything written before.
    ::dup2(m_realStdout, STDOUT_FILENO);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    ::close(m_readEnd);
    ::close(m_realStdout);
}

void StdoutRedirector::pump()
{
    // A real standard output whose reader has gone (a closed pipe or log collector) must not end
    // the server with SIGPIPE: on this thread the write just fails, and the log window goes on.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    bool realStdoutOpen = true;

    std::string pending;
    bool skipping = false; // inside the dropped rest of an overlong line
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_readEnd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        if (realStdoutOpen) {
            realStdoutOpen = writeAll(m_realStdout, chunk, static_cast<std::size_t>(n));
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                if (!skipping) {
                    m_sink(pending);
                }
                pending.clear();
                skipping = false;
            } else if (!skipping) {
                pending += c;
                if (pending.size() >= MaxLineBytes) {
                    // Delivered now, cut; the rest of the line is not kept.
                    m_sink(pending);
                    pending.clear();
                    skipping = true;
                }
            }
        }
    }
    if (!pending.empty()) {
        m_sink(pending);
    }
}

} // namespace quorva::com::server
