#pragma once

// The real quorva_server program as a child process, headless unless told otherwise, in a folder
// of its own; its standard output and error are collected while it runs.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace quorva::test {

class ServerProcess {
public:
    // Changes to the test's environment: each variable set to the value, or removed without one.
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

    // Starts the program in dir with QT_QPA_PLATFORM=offscreen.
    ServerProcess(const std::string& program, const std::filesystem::path& dir);
    // Starts the program in dir with the test's environment changed so.
    ServerProcess(const std::string& program, const std::filesystem::path& dir,
                  const Environment& changes);
    // Kills the program when it still runs.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }

    // Waits until the standard output holds text.
    bool waitForOutput(const std::string& text,
                       std::chrono::milliseconds deadline = std::chrono::milliseconds(15000));
    std::string output();
    std::string errors();

    void signal(int number);
    // The exit status when the program ends before the deadline (-1 when killed by a signal).
    std::optional<int>
    waitForExit(std::chrono::milliseconds deadline = std::chrono::milliseconds(15000));

    // Resident memory in kB, 0 when unknown.
    long residentKb() const;
    // The largest resident memory so far in kB, 0 when unknown.
    long peakResidentKb() const;

private:
    void collect(int fd, std::string& into);
    long statusKb(const std::string& field) const;

    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_out;
    std::string m_err;
    std::thread m_outReader;
    std::thread m_errReader;
};

} // namespace quorva::test
