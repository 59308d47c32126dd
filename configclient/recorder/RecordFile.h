#pragma once

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "configclient/recorder/FrameRecord.h"
#include "platform/kelm_core/memory/ByteArrayConst.h"

namespace dolvane::recorder {

// The record file "*.dlz": a zip archive with four XML entries per record, named after the
// record's id ("<id>.f" Frame, ".m" Matchings, ".oi" OriginalImage, ".bi" BinarizedImage), and
// last the entry "names" holding every id followed by "," and one NUL byte.
//
// Record files come from anywhere: the reader bounds the entry count, each entry's size and the
// ids before it allocates, reads every record into temporaries and hands them over only when
// the whole file has been read. Failures are FrameRecorderException naming the step.
class RecordFile {
    Q_DECLARE_TR_FUNCTIONS(dolvane::recorder::RecordFile)

public:
    // Records one file may hold (the recorder keeps at most 1000, loading appends).
    static constexpr int MaxRecords = 4000;
    // Characters of an id: the 17-digit time stamp and a short suffix that keeps ids unique.
    static constexpr int MaxIdLength = 40;
    static constexpr std::uint64_t MaxNamesBytes =
        static_cast<std::uint64_t>(MaxRecords) * (MaxIdLength + 1) + 1;
    // Bytes of one entry's XML text: a frame with every outline at its largest fits, and an
    // image of several megapixels at about 25 bytes of XML per pixel byte.
    static constexpr std::uint64_t MaxFrameEntryBytes = 96ull << 20;
    static constexpr std::uint64_t MaxMatchingsEntryBytes = 1ull << 20;
    static constexpr std::uint64_t MaxImageEntryBytes = 256ull << 20;

    // Bytes of a record file: a thousand records of noisy camera images take a few GB.
    static constexpr std::uint64_t MaxFileBytes = 8ull << 30;

    // Receives the progress (0 to 1000) and the step's label.
    using Progress = std::function<void(int value, const QString& label)>;
    // Asked before each record is read; true ends the load.
    using Cancelled = std::function<bool()>;

    // Writes the records to fileName (a local 8-bit file name). The archive is written to a
    // temporary file in the target's folder and renamed over the target when complete, so a
    // failed save leaves an existing file as it was; what killed saves of the same file left
    // beside it is removed first. Entries are made one at a time as the archive is written, so
    // a save holds the records and one entry's text, never the whole file's XML.
    static void save(const QString& fileName, const std::vector<FrameRecordPtr>& records,
                     const Progress& progress = {});

    // Reads every record of the file, in file order, one record's entries at a time; nothing
    // when cancelled. Only a regular file of at most MaxFileBytes is opened.
    static std::optional<std::vector<FrameRecordData>>
    load(const QString& fileName, const Progress& progress = {}, const Cancelled& cancelled = {});
    // The same from an archive in memory.
    static std::optional<std::vector<FrameRecordData>>
    load(const kelm::core::memory::ByteArrayConst& bytes, const Progress& progress = {},
         const Cancelled& cancelled = {});

    // Whether text can name a record's entries: 1..MaxIdLength letters, digits, '-' or '_'.
    static bool isValidId(const QString& id);
};

} // namespace dolvane::recorder
