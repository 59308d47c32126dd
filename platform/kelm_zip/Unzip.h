#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kelm_core/memory/ByteArray.h"
#include "platform/kelm_core/memory/ByteArrayConst.h"

struct zip;

namespace kelm::zip {

// Reads entries of a zip archive from a file or from bytes in memory. Archives are treated as
// untrusted: the stored sizes are never believed, every extraction reads at most the caller's
// limit and fails when the entry holds more.
class Unzip {
public:
    // Archives larger than this are refused by default before anything is read.
    static constexpr std::uint64_t DefaultMaxFileBytes = 8ull << 30;

    // Opens the archive at fileName (a local 8-bit file name). Throws Exception, naming the file
    // and the reason, when it is not a regular file ("file not found", "not a regular file",
    // "larger than <n> bytes" or the system's reason), cannot be opened or is no zip archive.
    explicit Unzip(const std::string& fileName, std::uint64_t maxFileBytes = DefaultMaxFileBytes);
    // Opens an archive held in memory; the bytes must outlive the reader.
    explicit Unzip(const kelm::core::memory::ByteArrayConst& bytes);
    ~Unzip();
    Unzip(const Unzip&) = delete;
    Unzip& operator=(const Unzip&) = delete;

    // Number of entries in the central directory.
    std::int64_t entryCount() const;
    // Entry names in archive order.
    std::vector<std::string> entryNames() const;
    // True when an entry has exactly this name.
    bool contains(const std::string& entryName) const;
    // The entry's bytes. Throws Exception when there is no such entry, when it cannot be
    // decompressed (damaged data, bad checksum, unsupported method or encryption) or when it
    // holds more than maxBytes bytes.
    kelm::core::memory::ByteArray extract(const std::string& entryName,
                                          std::uint64_t maxBytes) const;

private:
    struct ::zip* m_archive = nullptr;
};

} // namespace kelm::zip
