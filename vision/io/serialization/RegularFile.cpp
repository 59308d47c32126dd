/*
 * Reads a whole file into a string through one POSIX descriptor, with the checks made on that
 * descriptor. RegularFile::read opens the file, asks fstat for its kind and size, then reads
 * pieces of up to 64 KiB until the end. Failures found on the way go through refuse, which throws,
 * and Descriptor closes the file however the function is left.
 */
#include "vision/io/serialization/RegularFile.h"

#include "vision/io/IOException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorva::io::serialization {

namespace {

[[noreturn]] void refuse(const std::filesystem::path& fileName, const std::string& reason)
{
    throw quorva::io::IOException("Couldn't open file: " + fileName.string() + ": " + reason + ".");
}

// A missing file gets fixed words; other errors take the text of strerror.
std::string systemReason(int error)
{
    return error == ENOENT ? std::string("file not found") : std::string(std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        // A failed open gives -1, and then there is nothing to close.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::string RegularFile::read(const std::filesystem::path& fileName, std::uint64_t maxBytes)
{
    // Non-blocking, so that opening a FIFO returns at once; the checks below go on the opened
    // file itself, never on a name that could be swapped in between.
    const Descriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        refuse(fileName, systemReason(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        refuse(fileName, systemReason(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        refuse(fileName, S_ISDIR(status.st_mode) ? "it is a folder" : "not a regular file");
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        refuse(fileName, tooLarge);
    }
    std::string text;
    // Reserved only after the size check, so the request never exceeds maxBytes.
    text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[64 * 1024];
    // text never holds more than maxBytes, so maxBytes - text.size() cannot wrap: with a bound of
    // 100 and 90 bytes held, 10 more pass and 11 are refused.
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            refuse(fileName, systemReason(errno));
        }
        if (got == 0) {
            break;
        }
        // The file may grow while it is read.
        if (static_cast<std::uint64_t>(got) > maxBytes - text.size()) {
            refuse(fileName, tooLarge);
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

} // namespace quorva::io::serialization
