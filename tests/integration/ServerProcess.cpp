/*
 * Runs a program as a child process in a given folder and gathers its standard output and error
 * through two pipes. One reader thread per pipe appends to its text under a shared mutex and wakes
 * whoever waits for output. The exit status is kept once the child is reaped; after that no signal
 * is sent, because the process id may belong to another process.
 */
#include "tests/integration/ServerProcess.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorva::test {

ServerProcess::ServerProcess(const std::string& program, const std::filesystem::path& dir)
    : ServerProcess(program, dir, {{"QT_QPA_PLATFORM", "offscreen"}})
{
}

ServerProcess::ServerProcess(const std::string& program, const std::filesystem::path& dir,
                             const Environment& changes)
{
    // Everything the child needs is prepared before the fork: only exec-safe calls follow it.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // The "=" makes the whole name match: a change of DISPLAY drops DISPLAY=:0 but keeps
        // DISPLAY_X=1.
        const bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
            return text.rfind(change.first + "=", 0) == 0;
        });
        if (!changed) {
            environment.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            environment.push_back(name + "=" + *value);
        }
    }
    // These pointers lead into the strings of environment, which must not change between here and
    // the execve.
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const std::string folder = dir.string();
    int out[2];
    int err[2];
    // Close-on-exec keeps the pipe ends out of other programs the test starts, where an open write
    // end would hide the end of output from a reader. The copies made by dup2 lack the flag and
    // survive the execve.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::close(err[0]);
        ::close(err[1]);
        // The folder changes before the execve, so a relative program path is looked up from
        // there. _exit skips the exit handlers and buffered output inherited from the test
        // process.
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    m_outReader = std::thread([this, fd = out[0]] { collect(fd, m_out); });
    m_errReader = std::thread([this, fd = err[0]] { collect(fd, m_err); });
}

ServerProcess::~ServerProcess()
{
    // The kill comes before the joins, because a reader ends only when its pipe does.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    if (m_outReader.joinable()) {
        m_outReader.join();
    }
    if (m_errReader.joinable()) {
        m_errReader.join();
    }
}

void ServerProcess::collect(int fd, std::string& into)
{
    char chunk[4096];
    for (;;) {
        // Reading happens outside the lock, so a silent program does not block callers that ask
        // for the output.
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            into.append(chunk, static_cast<std::size_t>(n));
        }
        m_changed.notify_all();
    }
    ::close(fd);
}

bool ServerProcess::waitForOutput(const std::string& text, std::chrono::milliseconds deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Searches all output since the start, so a text printed before the call matches at once.
    return m_changed.wait_for(lock, deadline,
                              [&] { return m_out.find(text) != std::string::npos; });
}

std::string ServerProcess::output()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_out;
}

std::string ServerProcess::errors()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_err;
}

void ServerProcess::signal(int number)
{
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, number);
    }
}

std::optional<int> ServerProcess::waitForExit(std::chrono::milliseconds deadline)
{
    if (m_status) {
        return m_status;
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // An exit code of 3 gives 3, a death by SIGKILL gives -1. The result is stored because
            // a reaped child cannot be waited for again.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return m_status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

long ServerProcess::residentKb() const
{
    return statusKb("VmRSS:");
}

long ServerProcess::peakResidentKb() const
{
    return statusKb("VmHWM:");
}

long ServerProcess::statusKb(const std::string& field) const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            long kb = 0;
            status >> kb;
            return kb;
        }
        // Skips the rest of the line, so the next word read is the following line's field name.
        std::string rest;
        std::getline(status, rest);
    }
    return 0;
}

} // namespace quorva::test
