#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kelm_core/memory/ByteArrayConst.h"

struct zip;

namespace kelm::zip {

// Writes a new zip archive. Entries are written in the order they were added when the archive
// is closed: either to the file named at construction (libzip writes a temporary file beside it
// and renames it, so an unfinished archive never replaces an existing file), or into an open
// file the caller commits (closeInto).
class Zip {
public:
    // Deflate for every entry by default; DeflateFast trades size for speed (large texts);
    // Store keeps the bytes as they are (already compressed data such as PNG gains nothing from
    // deflating).
    enum class Compression { Deflate, DeflateFast, Store };

    // Receives an entry's bytes in pieces, in order.
    using Write = std::function<void(const char* data, std::size_t size)>;
    using Producer = std::function<void(const Write&)>;

    // Prepares an archive at fileName (a local 8-bit file name); an existing file there is
    // replaced only by close(). Throws Exception when the archive cannot be created.
    explicit Zip(const std::string& fileName);
    // Prepares an archive that closeInto() writes.
    Zip();
    // Discards an archive that was not closed: nothing is written.
    ~Zip();
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // Adds an entry holding a copy of data. An entry name used before, or adding after close(),
    // throws Exception.
    void add(const std::string& entryName, const kelm::core::memory::ByteArrayConst& data,
             Compression compression = Compression::Deflate);
    // Adds an entry whose bytes produce writes only when the archive is written, one entry after
    // the other, so that an archive never holds more than one such entry in memory. What
    // produce throws ends the close with that exception, and nothing is written.
    void addProduced(const std::string& entryName, Producer produce,
                     Compression compression = Compression::Deflate);
    // Writes the archive to the file named at construction. Throws Exception when it cannot be
    // written; the archive is then discarded and the target left as it was.
    void close();
    // Writes the archive into fd (open for reading and writing, seekable), which stays open and
    // is the caller's to commit. Throws as close().
    void closeInto(int fd);

    bool isOpen() const { return m_archive != nullptr; }

    struct Target;
    struct ProducedEntry;

private:
    void finish();

    struct ::zip* m_archive = nullptr;
    std::string m_fileName;
    std::unique_ptr<Target> m_target;
    std::vector<std::unique_ptr<ProducedEntry>> m_produced;
};

} // namespace kelm::zip
