/*
 * Builds a zip archive through libzip, which keeps the added entries and writes them only when the
 * archive is closed. Each constructor opens a libzip handle, bound either to a file name or to a
 * function source that writes into a descriptor supplied later. add and addProduced attach entry
 * sources to the handle; close and closeInto run finish, during which libzip calls back into
 * targetCommand and producedCommand. Those callbacks use raw pointers to objects the Zip owns, so
 * the objects must outlive the handle. After finish the handle is null, and further adds and
 * closes throw.
 */
#include "platform/kelm_zip/Zip.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unistd.h>
#include <zip.h>

#include "platform/kelm_zip/Exception.h"

namespace kelm::zip {

// The open file an archive made with Zip() is written into. libzip takes it for a new, empty
// archive and writes the whole archive through it when it is closed.
struct Zip::Target {
    // Stays -1 until closeInto sets it; ZIP_SOURCE_BEGIN_WRITE refuses a negative descriptor.
    int fd = -1;
    zip_error_t error{};
};

// An entry whose bytes are made when libzip reads it, and dropped when it has read them.
struct Zip::ProducedEntry {
    Producer produce;
    std::string bytes;
    std::size_t at = 0;
    // Kept apart from bytes because ZIP_SOURCE_CLOSE empties the buffer, while a later stat still
    // reports the length.
    std::size_t size = 0;
    bool produced = false;
    // What produce threw. An exception must not pass through libzip's C code, so it waits here
    // until finish rethrows it.
    std::exception_ptr failure;
    zip_error_t error{};
};

namespace {

std::string archiveError(struct ::zip* archive)
{
    const char* text = zip_error_strerror(zip_get_error(archive));
    return text != nullptr ? text : "unknown error";
}

// Keeps the error for a later ZIP_SOURCE_ERROR command and returns the -1 that tells libzip the
// command failed.
zip_int64_t failWith(zip_error_t& error, int zipCode, int systemCode = 0)
{
    zip_error_set(&error, zipCode, systemCode);
    return -1;
}

zip_int64_t targetCommand(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& target = *static_cast<Zip::Target*>(userdata);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    // libzip asks this to learn whether an archive already exists. It takes ZIP_ER_READ with
    // ENOENT to mean that there is none and, given ZIP_CREATE, starts an empty one; a different
    // error would make the open fail.
    case ZIP_SOURCE_STAT:
        // Nothing to read: the archive is new.
        return failWith(target.error, ZIP_ER_READ, ENOENT);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&target.error, data, length);
    case ZIP_SOURCE_FREE:
        return 0; // owned by the Zip
    case ZIP_SOURCE_BEGIN_WRITE:
        if (target.fd < 0) {
            return failWith(target.error, ZIP_ER_INVAL);
        }
        return 0;
    case ZIP_SOURCE_WRITE: {
        const char* bytes = static_cast<const char*>(data);
        std::size_t left = static_cast<std::size_t>(length);
        // write may take fewer bytes than offered: if 4096 of 10000 are taken, the next round
        // offers the other 5904. A call interrupted by a signal is simply repeated.
        while (left > 0) {
            const ssize_t written = ::write(target.fd, bytes, left);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return failWith(target.error, ZIP_ER_WRITE, errno);
            }
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
        return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &target.error);
        if (seek == nullptr) {
            return -1;
        }
        // libzip goes back to an entry's local header to fill in values known only after its data,
        // so the descriptor has to be seekable.
        if (::lseek(target.fd, static_cast<off_t>(seek->offset), seek->whence) < 0) {
            return failWith(target.error, ZIP_ER_SEEK, errno);
        }
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(target.fd, 0, SEEK_CUR);
        if (at < 0) {
            return failWith(target.error, ZIP_ER_TELL, errno);
        }
        return static_cast<zip_int64_t>(at);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
        // The caller commits or drops the file.
        return 0;
    case ZIP_SOURCE_REMOVE:
        // An archive without entries: nothing is written.
        return 0;
    default:
        return failWith(target.error, ZIP_ER_OPNOTSUPP);
    }
}

zip_int64_t producedCommand(void* userdata, void* data, zip_uint64_t length,
                            zip_source_cmd_t command)
{
    auto& entry = *static_cast<Zip::ProducedEntry*>(userdata);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    case ZIP_SOURCE_OPEN:
        if (entry.produced) {
            return failWith(entry.error, ZIP_ER_INTERNAL); // made once only
        }
        // Runs the producer to its end before libzip reads a byte, so the size is known by then
        // and a failure shows at open rather than in the middle of the data.
        try {
            entry.produce(
                [&entry](const char* bytes, std::size_t size) { entry.bytes.append(bytes, size); });
        } catch (...) {
            entry.failure = std::current_exception();
            std::string().swap(entry.bytes); // gives the buffer back (assignment may keep it)
            return failWith(entry.error, ZIP_ER_INTERNAL);
        }
        entry.produced = true;
        entry.size = entry.bytes.size();
        entry.at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // An entry of 10 bytes read with a buffer of 8 gives 8, then 2, then 0, and the 0 tells
        // libzip that the entry has ended.
        const std::size_t n =
            std::min(static_cast<std::size_t>(length), entry.bytes.size() - entry.at);
        std::memcpy(data, entry.bytes.data() + entry.at, n);
        entry.at += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        std::string().swap(entry.bytes); // gives the buffer back (assignment may keep it)
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &entry.error);
        if (stat == nullptr) {
            return -1;
        }
        zip_stat_init(stat);
        // Until the producer has run the length is unknown, so the size bit stays unset and libzip
        // does not rely on the field.
        if (entry.produced) {
            stat->size = entry.size;
            stat->valid |= ZIP_STAT_SIZE;
        }
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&entry.error, data, length);
    case ZIP_SOURCE_FREE:
        return 0; // owned by the Zip
    default:
        return failWith(entry.error, ZIP_ER_OPNOTSUPP);
    }
}

// Deflate takes neither branch and keeps libzip's default method and level. Level 1 is the fastest
// deflate. The entry must already be in the archive, because libzip finds it by index.
void setCompression(struct ::zip* archive, zip_int64_t index, Zip::Compression compression,
                    const std::string& entryName)
{
    int result = 0;
    if (compression == Zip::Compression::Store) {
        result =
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    } else if (compression == Zip::Compression::DeflateFast) {
        result =
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    if (result != 0) {
        throw Exception("Cannot add '" + entryName + "': " + archiveError(archive));
    }
}

} // namespace

Zip::Zip(const std::string& fileName) : m_fileName(fileName)
{
    int code = 0;
    m_archive = zip_open(fileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (m_archive == nullptr) {
        // There is no handle to ask after a failed open, so the reason is built from the bare
        // code. It is copied before zip_error_fini releases the text.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Exception("Cannot create archive '" + fileName + "': " + reason);
    }
}

Zip::Zip() : m_target(std::make_unique<Target>())
{
    zip_error_init(&m_target->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(targetCommand, m_target.get(), &error);
    if (source != nullptr) {
        // On success the archive takes over the source; on failure it still belongs to us and is
        // freed below.
        m_archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (m_archive == nullptr) {
            zip_source_free(source);
        }
    }
    if (m_archive == nullptr) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        // The destructor does not run when a constructor throws, so the Target's error is released
        // here; the Target itself goes with its unique_ptr.
        zip_error_fini(&m_target->error);
        throw Exception("Cannot create archive: " + reason);
    }
    zip_error_fini(&error);
}

Zip::~Zip()
{
    // Must come first: discarding the archive frees its sources, and libzip then calls back into
    // the Target and the produced entries.
    if (m_archive != nullptr) {
        zip_discard(m_archive);
    }
    for (const auto& entry : m_produced) {
        zip_error_fini(&entry->error);
    }
    if (m_target) {
        zip_error_fini(&m_target->error);
    }
}

void Zip::add(const std::string& entryName, const kelm::core::memory::ByteArrayConst& data,
              Compression compression)
{
    if (m_archive == nullptr) {
        throw Exception("Cannot add '" + entryName + "': the archive is closed.");
    }
    // libzip reads the buffer only when the archive is written; it owns this copy until then
    // and frees it itself.
    void* copy = nullptr;
    // For empty data copy stays null. malloc(0) may also return null, which would be mistaken for
    // lack of memory.
    if (data.size() > 0) {
        copy = std::malloc(data.size());
        if (copy == nullptr) {
            throw Exception("Cannot add '" + entryName + "': out of memory.");
        }
        std::memcpy(copy, data.constData(), data.size());
    }
    // The final 1 makes libzip release the buffer with free, so it has to come from malloc.
    zip_source_t* source = zip_source_buffer(m_archive, copy, data.size(), 1);
    if (source == nullptr) {
        std::free(copy);
        throw Exception("Cannot add '" + entryName + "': " + archiveError(m_archive));
    }
    // The archive owns the source only on success; the failure path frees it and, with it, the
    // copy. Without ZIP_FL_OVERWRITE a name already present is an error.
    const zip_int64_t index = zip_file_add(m_archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw Exception("Cannot add '" + entryName + "': " + archiveError(m_archive));
    }
    setCompression(m_archive, index, compression, entryName);
}

void Zip::addProduced(const std::string& entryName, Producer produce, Compression compression)
{
    if (m_archive == nullptr) {
        throw Exception("Cannot add '" + entryName + "': the archive is closed.");
    }
    // Allocated separately so that its address holds while m_produced grows, since libzip keeps
    // the raw pointer.
    auto entry = std::make_unique<ProducedEntry>();
    entry->produce = std::move(produce);
    zip_error_init(&entry->error);
    zip_source_t* source = zip_source_function(m_archive, producedCommand, entry.get());
    if (source == nullptr) {
        zip_error_fini(&entry->error);
        throw Exception("Cannot add '" + entryName + "': " + archiveError(m_archive));
    }
    const zip_int64_t index = zip_file_add(m_archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        zip_error_fini(&entry->error);
        throw Exception("Cannot add '" + entryName + "': " + archiveError(m_archive));
    }
    // Stored before setCompression, which may throw: the archive already refers to the entry and
    // needs it as long as the handle lives.
    m_produced.push_back(std::move(entry));
    setCompression(m_archive, index, compression, entryName);
}

void Zip::finish()
{
    // On success zip_close frees the handle. On failure the handle stays valid, so the reason is
    // read from it before zip_discard frees it.
    if (zip_close(m_archive) != 0) {
        const std::string reason = archiveError(m_archive);
        zip_discard(m_archive);
        m_archive = nullptr;
        // An entry that could not be made says why itself.
        for (const auto& entry : m_produced) {
            if (entry->failure) {
                std::rethrow_exception(entry->failure);
            }
        }
        throw Exception("Cannot write archive" +
                        (m_fileName.empty() ? std::string() : " '" + m_fileName + "'") + ": " +
                        reason);
    }
    m_archive = nullptr;
}

void Zip::close()
{
    if (m_archive == nullptr || m_target) {
        throw Exception(
            "Cannot write archive '" + m_fileName +
            (m_target ? "': it is written into a file with closeInto." : "': it is closed."));
    }
    finish();
}

void Zip::closeInto(int fd)
{
    if (m_archive == nullptr || !m_target) {
        throw Exception("Cannot write archive: " +
                        std::string(m_target ? "it is closed." : "it is written to its own file."));
    }
    // Has to be set before finish, because zip_close writes through it.
    m_target->fd = fd;
    finish();
}

} // namespace kelm::zip
