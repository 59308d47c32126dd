#include "vision/io/serialization/AtomicFile.h"

#include "vision/io/IOException.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorva::io::serialization {

namespace {

[[noreturn]] void fail()
{
    throw quorva::io::IOException("Couldn't save file.");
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
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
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

bool AtomicFile::isTemporaryOf(const std::filesystem::path& target,
                               const std::filesystem::path& candidate)
{
    const std::string prefix = target.filename().string() + ".tmp-";
    const std::string name = candidate.filename().string();
    return candidate.parent_path() == target.parent_path() && name.size() == prefix.size() + 6 &&
           name.compare(0, prefix.size(), prefix) == 0;
}

void AtomicFile::saveStreamed(const std::filesystem::path& target,
                              const std::function<void(const Write&)>& produce)
{
    if (target.empty() || !target.has_filename()) {
        fail();
    }
    std::filesystem::path pattern = target;
    pattern += ".tmp-XXXXXX";
    std::string path = pattern.string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        fail();
    }
    Temporary temporary(fd, path);

    // mkstemp creates the file 0600; give it the target's bits, or what a new file would get.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode = 0666 & ~currentUmask();
    }
    if (::fchmod(fd, mode) != 0) {
        fail();
    }

    produce([fd](std::string_view piece) {
        const char* data = piece.data();
        std::size_t left = piece.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail();
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    });
    if (::fsync(fd) != 0 || !temporary.close()) {
        fail();
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        fail();
    }
    temporary.committed();
}

} // namespace quorva::io::serialization
