#include "vision/io/serialization/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorva::io::serialization {

namespace {

// Called right after the failing system call, with its errno.
[[noreturn]] void fail(int systemError)
{
    throw AtomicFile::Failure(systemError);
}

// Closes the descriptor and removes the temporary unless it was renamed into place.
class Temporary {
public:
    Temporary(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_committed) {
            ::unlink(m_path.c_str());
        }
    }

    int fd() const { return m_fd; }
    void committed() { m_committed = true; }

private:
    int m_fd;
    std::string m_path;
    bool m_committed = false;
};

// The process's umask without changing it (umask() would, for a moment, for every thread).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
            } catch (const std::exception&) {
                break;
            }
        }
    }
    return 022;
}

} // namespace

void AtomicFile::save(const std::filesystem::path& target, std::string_view contents)
{
    saveStreamed(target, [contents](const Write& write) { write(contents); });
}

void AtomicFile::saveStreamed(const std::filesystem::path& target,
                              const std::function<void(const Write&)>& produce)
{
    saveThroughDescriptor(target, [&produce](int fd) {
        produce([fd](std::string_view piece) {
            const char* data = piece.data();
            std::size_t left = piece.size();
            while (left > 0) {
                const ssize_t written = ::write(fd, data, left);
                if (written < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    fail(errno);
                }
                data += written;
                left -= static_cast<std::size_t>(written);
            }
        });
    });
}

int AtomicFile::removeLeftovers(const std::filesystem::path& target)
{
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return 0;
    }
    int removed = 0;
    for (const auto& entry : entries) {
        const std::filesystem::path candidate = target.parent_path() / entry.path().filename();
        if (!isTemporaryOf(target, candidate)) {
            continue;
        }
        // Opened without following a link or blocking, and checked as opened.
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat status {};
        const bool ours =
            ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
        // A save that runs holds its temporary locked; a killed one holds nothing.
        if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(entry.path().c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

bool AtomicFile::isTemporaryOf(const std::filesystem::path& target,
                               const std::filesystem::path& candidate)
{
    const std::string prefix = target.filename().string() + ".tmp-";
    const std::string name = candidate.filename().string();
    if (candidate.parent_path() != target.parent_path() || name.size() != prefix.size() + 6 ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    // mkstemp's six characters are letters and digits.
    return std::all_of(
        name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
}

void AtomicFile::saveThroughDescriptor(const std::filesystem::path& target,
                                       const std::function<void(int fd)>& produce)
{
    if (target.empty() || !target.has_filename()) {
        fail(0);
    }
    removeLeftovers(target);
    std::filesystem::path pattern = target;
    pattern += ".tmp-XXXXXX";
    std::string path = pattern.string();
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
    }
    Temporary temporary(fd, path);
    // Held until the rename: removeLeftovers of another save leaves a locked temporary alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        fail(errno);
    }

    // mkstemp creates the file 0600; give it the target's bits, or what a new file would get.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode = 0666 & ~currentUmask();
    }
    if (::fchmod(fd, mode) != 0) {
        fail(errno);
    }

    produce(fd);
    if (::fsync(fd) != 0) {
        fail(errno);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        fail(errno);
    }
    // The lock is held through the rename; the data is on disk since the fsync.
    temporary.committed();
}

} // namespace quorva::io::serialization
