#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quorva::test {

// A smart camera on loopback for the tests: a telnet login shell and an FTP server over one
// virtual file tree. The shell understands the few command forms the configuration client sends
// (echo, cat, cp, grep -v, mv, rm, mkdir -p, cd, test -f, chmod, killall, nohup, startftp) and
// runs nothing on the host; every command line and every upload is recorded. Both servers listen
// on free loopback ports chosen at construction. The FTP server answers only once the shell has
// run "startftp", like the camera, and speaks active mode only (PORT).
class SimulatedCamera {
public:
    static constexpr const char* Home = "/root";

    struct Upload {
        std::string path;
        std::string data;
    };

    SimulatedCamera(std::string login, std::string password);
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    std::uint16_t telnetPort() const { return m_telnetPort; }
    std::uint16_t ftpPort() const { return m_ftpPort; }

    // The virtual file tree: absolute paths; a folder is created with its parents.
    void setFile(const std::string& path, const std::string& content);
    void removeFile(const std::string& path);
    bool hasFile(const std::string& path) const;
    std::string file(const std::string& path) const;
    void addFolder(const std::string& path);
    bool hasFolder(const std::string& path) const;

    // Faults to simulate.
    void setCopyFails(bool fails);
    // The FTP server takes the data of an upload (or sends none of a download) and then never
    // reports the transfer's end.
    void setStallTransfers(bool stall);
    // The password both servers accept from now on.
    void setPassword(const std::string& password);
    // The FTP server answers every login with 530.
    void setFtpRefusesLogin(bool refuses);
    // "startftp" does nothing: the FTP server stays silent and drops every connection.
    void setFtpDisabled(bool disabled);
    // Whether "startftp" has been run (the FTP server only answers then).
    void setFtpStarted(bool started);

    std::vector<std::string> commandLines() const;
    std::vector<std::chrono::steady_clock::time_point> commandTimes() const;
    std::vector<Upload> uploads() const;
    // FTP command verbs in the order received (USER, PASS, PORT, STOR, ...).
    std::vector<std::string> ftpVerbs() const;
    std::set<std::string> runningPrograms() const;
    // Completed telnet logins (a wrong password counts none).
    int logins() const;

private:
    void acceptLoop(int listenSocket, bool telnet);
    void serveTelnet(int s);
    void serveFtp(int s);
    // Runs one shell command line; returns its output.
    std::string runLine(const std::string& line, std::string& cwd);
    std::string absolute(const std::string& path, const std::string& cwd) const;
    void track(int s);
    void untrack(int s);

    const std::string m_login;
    std::string m_password; // guarded by m_lock
    bool m_ftpRefusesLogin = false;
    bool m_ftpDisabled = false;

    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    std::set<std::string> m_folders;
    std::set<std::string> m_running;
    std::vector<std::string> m_lines;
    std::vector<std::chrono::steady_clock::time_point> m_times;
    std::vector<Upload> m_uploads;
    std::vector<std::string> m_ftpVerbs;
    bool m_copyFails = false;
    bool m_stall = false;
    bool m_ftpStarted = false;
    int m_logins = 0;

    std::atomic<bool> m_stopping{false};
    std::set<int> m_sockets; // every open socket, shut down on destruction
    int m_telnetListen = -1;
    int m_ftpListen = -1;
    std::uint16_t m_telnetPort = 0;
    std::uint16_t m_ftpPort = 0;
    std::vector<std::thread> m_threads; // guarded by m_lock
};

} // namespace quorva::test
