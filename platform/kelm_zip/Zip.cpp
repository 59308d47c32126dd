#include "platform/kelm_zip/Zip.h"

#include <cstdlib>
#include <cstring>
#include <zip.h>

#include "platform/kelm_zip/Exception.h"

namespace kelm::zip {

namespace {

std::string archiveError(struct ::zip* archive)
{
    const char* text = zip_error_strerror(zip_get_error(archive));
    return text != nullptr ? text : "unknown error";
}

} // namespace

Zip::Zip(const std::string& fileName) : m_fileName(fileName)
{
    int code = 0;
    m_archive = zip_open(fileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (m_archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Exception("Cannot create archive '" + fileName + "': " + reason);
    }
}

Zip::~Zip()
{
    if (m_archive != nullptr) {
        zip_discard(m_archive);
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
    if (data.size() > 0) {
        copy = std::malloc(data.size());
        if (copy == nullptr) {
            throw Exception("Cannot add '" + entryName + "': out of memory.");
        }
        std::memcpy(copy, data.constData(), data.size());
    }
    zip_source_t* source = zip_source_buffer(m_archive, copy, data.size(), 1);
    if (source == nullptr) {
        std::free(copy);
        throw Exception("Cannot add '" + entryName + "': " + archiveError(m_archive));
    }
    const zip_int64_t index = zip_file_add(m_archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw Exception("Cannot add '" + entryName + "': " + archiveError(m_archive));
    }
    if (compression == Compression::Store &&
        zip_set_file_compression(m_archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) !=
            0) {
        throw Exception("Cannot add '" + entryName + "': " + archiveError(m_archive));
    }
}

void Zip::close()
{
    if (m_archive == nullptr) {
        throw Exception("Cannot write archive '" + m_fileName + "': it is closed.");
    }
    if (zip_close(m_archive) != 0) {
        const std::string reason = archiveError(m_archive);
        zip_discard(m_archive);
        m_archive = nullptr;
        throw Exception("Cannot write archive '" + m_fileName + "': " + reason);
    }
    m_archive = nullptr;
}

} // namespace kelm::zip
