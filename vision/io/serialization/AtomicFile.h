#pragma once

#include <filesystem>
#include <string_view>

namespace quorva::io::serialization {

// Replaces a file as one step: the contents go to a new temporary file in the target's folder,
// are flushed to disk, and the temporary is renamed over the target. A failed or interrupted save
// leaves the previous file as it was and no temporary behind.
class AtomicFile {
public:
    // Throws quorva::io::IOException "Couldn't save file." on any failure. A file that exists
    // keeps its permission bits.
    static void save(const std::filesystem::path& target, std::string_view contents);
};

} // namespace quorva::io::serialization
