#pragma once

#include <string>

#include "platform/kelm_core/memory/ByteArrayConst.h"

struct zip;

namespace kelm::zip {

// Writes a new zip archive. Entries are kept in memory (each added buffer is copied) and written
// in the order they were added when close() succeeds; libzip writes a temporary file beside the
// target and renames it, so an unfinished archive never replaces an existing file.
class Zip {
public:
    // Deflate for every entry by default; Store keeps the bytes as they are (already compressed
    // data such as PNG gains nothing from deflating).
    enum class Compression { Deflate, Store };

    // Prepares an archive at fileName (a local 8-bit file name); an existing file there is
    // replaced only by close(). Throws Exception when the archive cannot be created.
    explicit Zip(const std::string& fileName);
    // Discards an archive that was not closed: nothing is written.
    ~Zip();
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // Adds an entry holding a copy of data. An entry name used before, or adding after close(),
    // throws Exception.
    void add(const std::string& entryName, const kelm::core::memory::ByteArrayConst& data,
             Compression compression = Compression::Deflate);
    // Writes the archive. Throws Exception when it cannot be written; the archive is then
    // discarded and the target left as it was.
    void close();

    bool isOpen() const { return m_archive != nullptr; }

private:
    struct ::zip* m_archive = nullptr;
    std::string m_fileName;
};

} // namespace kelm::zip
