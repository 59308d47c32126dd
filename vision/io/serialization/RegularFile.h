#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quorva::io::serialization {

// Reads a file that the system is handed from outside (a project, a configuration): only a
// regular file, and only up to a bound checked before anything is read, so that a FIFO, a
// device or a huge file is refused at once instead of blocking or filling memory.
class RegularFile {
public:
    // The whole file. Throws quorva::io::IOException "Couldn't open file: <name>: <reason>."
    // with "file not found", "not a regular file", "larger than <n> bytes" or the system's
    // reason.
    static std::string read(const std::filesystem::path& fileName, std::uint64_t maxBytes);
};

} // namespace quorva::io::serialization
