#pragma once

#include <filesystem>
#include <functional>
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

    // Hands the temporary file's writer to produce, which writes the contents in pieces; what
    // produce throws passes on and leaves the target as it was.
    using Write = std::function<void(std::string_view)>;
    static void saveStreamed(const std::filesystem::path& target,
                             const std::function<void(const Write&)>& produce);

    // The names of the temporary files that saves of target use: the target's name followed by
    // ".tmp-" and six characters.
    static bool isTemporaryOf(const std::filesystem::path& target,
                              const std::filesystem::path& candidate);
};

} // namespace quorva::io::serialization
