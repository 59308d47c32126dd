#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "vision/io/IOException.h"

namespace quorva::io::serialization {

// Replaces a file as one step: the contents go to a new temporary file in the target's folder,
// are flushed to disk, and the temporary is renamed over the target. A failed or interrupted save
// leaves the previous file as it was and no temporary behind.
class AtomicFile {
public:
    // What a failed save throws: "Couldn't save file.", with the system's error number of the
    // step that failed (errno; 0 when no system call failed), for callers that tell the reason.
    class Failure : public quorva::io::IOException {
    public:
        explicit Failure(int systemError)
            : IOException("Couldn't save file."), m_systemError(systemError)
        {
        }
        int systemError() const { return m_systemError; }

    private:
        int m_systemError;
    };

    // Throws Failure on any failure. A file that exists keeps its permission bits.
    static void save(const std::filesystem::path& target, std::string_view contents);

    // Hands the temporary file's writer to produce, which writes the contents in pieces; what
    // produce throws passes on and leaves the target as it was.
    using Write = std::function<void(std::string_view)>;
    static void saveStreamed(const std::filesystem::path& target,
                             const std::function<void(const Write&)>& produce);

    // Hands produce the temporary file itself, open for reading and writing and seekable (for
    // writers that go back to fill in what they learn later, such as an archive's headers);
    // produce must not close it.
    static void saveThroughDescriptor(const std::filesystem::path& target,
                                      const std::function<void(int fd)>& produce);

    // The names of the temporary files that saves of target use: the target's name followed by
    // ".tmp-" and six characters.
    static bool isTemporaryOf(const std::filesystem::path& target,
                              const std::filesystem::path& candidate);

    // Removes the temporary files that saves of target killed half-way left beside it: regular
    // files of this user whose names isTemporaryOf accepts and that no running save holds (a
    // save keeps its temporary locked). Every save calls it first, so killed saves never pile
    // up. Returns how many were removed.
    static int removeLeftovers(const std::filesystem::path& target);
};

} // namespace quorva::io::serialization
