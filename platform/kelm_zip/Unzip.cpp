/*
 * Reads ZIP archives with libzip, from a file or from bytes in memory. Both constructors open the
 * archive with a consistency check and throw an Exception when that fails, so the other methods
 * can rely on m_archive being open. extract finds an entry by name and returns its unpacked
 * content up to a limit set by the caller.
 */
#include "platform/kelm_zip/Unzip.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "platform/kelm_zip/Exception.h"

namespace kelm::zip {

namespace {

std::string codeText(const zip_error_t* error)
{
    // libzip's function takes a non-const pointer. The text belongs to the error object, so it is
    // copied into a string, and callers must do this before zip_error_fini.
    const char* text = zip_error_strerror(const_cast<zip_error_t*>(error));
    return text != nullptr ? text : "unknown error";
}

// Closes an opened entry on every path.
struct EntryFile {
    // Stays null when opening fails, and the destructor then has nothing to close.
    zip_file_t* file = nullptr;
    ~EntryFile()
    {
        if (file != nullptr) {
            zip_fclose(file);
        }
    }
};

std::string systemReason(int error)
{
    return error == ENOENT ? std::string("file not found") : std::string(std::strerror(error));
}

} // namespace

Unzip::Unzip(const std::string& fileName, std::uint64_t maxFileBytes)
{
    // This always throws, so no code after a call to it runs; the descriptor must therefore be
    // closed before the call.
    const auto refuse = [&fileName](const std::string& reason) {
        throw Exception("Cannot open archive '" + fileName + "': " + reason + ".");
    };
    // Opened without blocking (a FIFO) and checked as opened, so that nothing but a regular
    // file within the bound is handed to libzip.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refuse(systemReason(errno));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // close() may overwrite errno, so the reason is saved first.
        const int error = errno;
        ::close(fd);
        refuse(systemReason(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        refuse(S_ISDIR(status.st_mode) ? "it is a folder" : "not a regular file");
    }
    // A file of exactly maxFileBytes is still accepted.
    if (static_cast<std::uint64_t>(status.st_size) > maxFileBytes) {
        ::close(fd);
        refuse("larger than " + std::to_string(maxFileBytes) + " bytes");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int code = 0;
    // libzip owns the descriptor once it has opened the archive.
    m_archive = zip_fdopen(fd, ZIP_CHECKCONS, &code);
    // After a failed zip_fdopen the descriptor still belongs to this code.
    if (m_archive == nullptr) {
        ::close(fd);
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = codeText(&error);
        zip_error_fini(&error);
        throw Exception("Cannot open archive '" + fileName + "': " + reason);
    }
}

Unzip::Unzip(const kelm::core::memory::ByteArrayConst& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It does not copy it either, so the bytes must
    // stay valid and unchanged while the archive is open.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &error);
    if (source == nullptr) {
        const std::string reason = codeText(&error);
        zip_error_fini(&error);
        throw Exception("Cannot open archive: " + reason);
    }
    m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (m_archive == nullptr) {
        // A successful open hands the source to the archive; after a failure it has to be freed
        // here.
        zip_source_free(source);
        const std::string reason = codeText(&error);
        zip_error_fini(&error);
        throw Exception("Cannot open archive: " + reason);
    }
    zip_error_fini(&error);
}

Unzip::~Unzip()
{
    if (m_archive != nullptr) {
        // Nothing is to be written back, so the archive is discarded rather than closed with
        // zip_close.
        zip_discard(m_archive);
    }
}

std::int64_t Unzip::entryCount() const
{
    return zip_get_num_entries(m_archive, 0);
}

std::vector<std::string> Unzip::entryNames() const
{
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), 0);
        // An entry without a readable name gets an empty string, so that positions in the list
        // match the archive's indexes.
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

bool Unzip::contains(const std::string& entryName) const
{
    return zip_name_locate(m_archive, entryName.c_str(), 0) >= 0;
}

kelm::core::memory::ByteArray Unzip::extract(const std::string& entryName,
                                             std::uint64_t maxBytes) const
{
    const zip_int64_t index = zip_name_locate(m_archive, entryName.c_str(), 0);
    if (index < 0) {
        throw Exception("The archive has no entry '" + entryName + "'.");
    }
    EntryFile entry;
    entry.file = zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0);
    if (entry.file == nullptr) {
        throw Exception("Cannot open entry '" + entryName +
                        "': " + codeText(zip_get_error(m_archive)));
    }
    // The stored size may lie: read in chunks and stop one byte past the limit.
    kelm::core::memory::ByteArray bytes;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(entry.file, chunk, sizeof(chunk));
        if (got < 0) {
            throw Exception("Cannot read entry '" + entryName +
                            "': " + codeText(zip_file_get_error(entry.file)));
        }
        // Zero marks the end of the entry; an empty entry gives an empty array.
        if (got == 0) {
            break;
        }
        // bytes.size() never exceeds maxBytes here, so the subtraction cannot wrap around, whereas
        // a sum could overflow. With a limit of 100000, a full first chunk of 65536 leaves 34464,
        // and a second full chunk throws before it is appended.
        if (static_cast<std::uint64_t>(got) > maxBytes - bytes.size()) {
            throw Exception("Entry '" + entryName + "' is larger than " + std::to_string(maxBytes) +
                            " bytes.");
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace kelm::zip
