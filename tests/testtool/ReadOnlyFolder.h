#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tirsel::test {

// Makes a folder read-only for the scope: by its mode for a normal user, by the immutable flag
// for root (whom modes do not bind). active() is false where neither is possible.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : m_path(std::move(path))
    {
        if (::geteuid() != 0) {
            m_active = ::chmod(m_path.c_str(), 0500) == 0;
            return;
        }
        m_active = setImmutable(true);
    }
    ~ReadOnlyFolder() { release(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool active() const { return m_active; }

    void release()
    {
        if (!m_active) {
            return;
        }
        m_active = false;
        if (::geteuid() != 0) {
            ::chmod(m_path.c_str(), 0700);
        } else {
            setImmutable(false);
        }
    }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd == -1) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::string m_path;
    bool m_active = false;
};

} // namespace tirsel::test
