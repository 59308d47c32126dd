/*
 * Writes records to a zip archive and reads them back, with four XML entries per record plus a
 * "names" entry that lists the ids in order. Saving first registers producers and runs them only
 * when the archive is closed into a temporary file, so whatever they capture has to live until
 * then. Loading goes the other way in loadFrom, shared by both load overloads: it checks the id
 * list and the set of entries before it parses the first record. Failures of the archive, the XML
 * or the file are turned into FrameRecorderException with the text of the failing step, while
 * cancelling a load is reported as an empty optional.
 */
#include "configclient/recorder/RecordFile.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <exception>
#include <filesystem>
#include <optional>

#include "client/io/serialization/RecordXml.h"
#include "configclient/recorder/FrameRecorderException.h"
#include "platform/kelm_zip/Exception.h"
#include "platform/kelm_zip/Unzip.h"
#include "platform/kelm_zip/Zip.h"
#include "vision/io/IOException.h"
#include "vision/io/serialization/AtomicFile.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

namespace dolvane::recorder {

namespace ser = quorva::io::serialization;

namespace {

QString text(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

// Record entries are large texts that deflate well even at the fastest level, which makes a save
// of many records several times faster.
constexpr kelm::zip::Zip::Compression EntryCompression = kelm::zip::Zip::Compression::DeflateFast;

void report(const RecordFile::Progress& progress, int value, const QString& label)
{
    // Progress is optional, and calling an empty std::function would throw.
    if (progress) {
        progress(value, label);
    }
}

// One of the four entries of a record: its suffix, its element, its size bound and the four
// failure messages (adding, saving, extracting, deserializing).
struct EntryKind {
    const char* suffix;
    const char* element;
    // Upper bound handed to extract, so an entry that inflates beyond it is refused instead of
    // filling memory.
    std::uint64_t maxBytes;
    const char* adding;
    const char* saving;
    const char* extracting;
    const char* parsing;
};

// QT_TRANSLATE_NOOP only marks a text for translation; message() looks it up at run time through
// RecordFile::tr, so the context named here must match the one tr uses. Each text needs its %1 for
// the cause.
const EntryKind FrameEntry{
    ".f",
    "Frame",
    RecordFile::MaxFrameEntryBytes,
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile",
                      "Error on adding Frame to archive container: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile", "Error on saving Frame: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile", "Error on extracting 'Frame': %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile", "Error on deserializing 'Frame': %1")};
const EntryKind MatchingsEntry{
    ".m",
    "Matchings",
    RecordFile::MaxMatchingsEntryBytes,
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile",
                      "Error on adding Matchings to archive container: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile", "Error on serializing Matchings: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile", "Error on extracting 'Matchings': %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile", "Error on deserializing 'Matchings': %1")};
const EntryKind OriginalEntry{
    ".oi",
    "OriginalImage",
    RecordFile::MaxImageEntryBytes,
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile",
                      "Error on adding original camera image to archive container: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile", "Error on saving original camera image: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile",
                      "Error on extracting original camera image: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile",
                      "Error on deserializing original camera image: %1")};
const EntryKind BinarizedEntry{
    ".bi",
    "BinarizedImage",
    RecordFile::MaxImageEntryBytes,
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile",
                      "Error on adding binarized image to archive container: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile", "Error on saving binarized image: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile", "Error on extracting binarized image: %1"),
    QT_TRANSLATE_NOOP("dolvane::recorder::RecordFile",
                      "Error on deserializing binarized image: %1")};

QString message(const char* source, const std::exception& e)
{
    return RecordFile::tr(source).arg(text(e));
}

// Adds an entry whose XML document is made only when the archive is written, straight into
// the archive's stream, so that a save holds one entry's text at a time.
template <typename Write>
void addEntry(kelm::zip::Zip& archive, const std::string& id, const EntryKind& kind, Write write,
              const std::function<void()>& started = {})
{
    try {
        // The producer runs after addEntry has returned. The kind may be captured by reference
        // because the four kinds are namespace-scope constants; write and started belong to the
        // caller and are copied.
        archive.addProduced(
            id + kind.suffix,
            [&kind, write, started](const kelm::zip::Zip::Write& out) {
                if (started) {
                    started();
                }
                try {
                    ser::XmlWriter writer(
                        [&out](std::string_view piece) { out(piece.data(), piece.size()); },
                        ser::XmlWriter::Indent::Tab);
                    writer.beginElement(kind.element);
                    write(writer);
                    writer.endElement();
                    // Finished inside the try, so a failure while closing the document gets the
                    // same message as one while writing it.
                    writer.finish();
                } catch (const ser::SerializationException& e) {
                    // Raised while the archive is being written, so the handler below, which
                    // covers only the registration, does not see it; save passes it on unchanged.
                    throw FrameRecorderException(message(kind.saving, e));
                }
            },
            EntryCompression);
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(message(kind.adding, e));
    }
}

// Extracts one entry and hands its element to read. The two steps have separate handlers, so the
// message tells a damaged archive from bad content.
template <typename Read>
void readEntry(const kelm::zip::Unzip& archive, const std::string& id, const EntryKind& kind,
               const Read& read)
{
    kelm::core::memory::ByteArray bytes;
    try {
        bytes = archive.extract(id + kind.suffix, kind.maxBytes);
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(message(kind.extracting, e));
    }
    try {
        ser::XmlReader reader;
        reader.setStrictNumbers(true);
        // The parser gets a view, not a copy; bytes is declared outside the try and stays alive
        // until the reader is done.
        reader.parse(std::string_view(bytes.constData(), bytes.size()));
        // Thrown inside the try on purpose of the message: the handler below wraps it in the
        // entry's deserializing text like any other parse failure.
        if (reader.rootName() != "Data") {
            throw ser::SerializationException("The document's root is not \"Data\".");
        }
        reader.beginElement(kind.element);
        read(reader);
        reader.endElement();
    } catch (const std::exception& e) {
        throw FrameRecorderException(message(kind.parsing, e));
    }
}

// Step's progress: 100 + i * (range / n), the quotient kept in single precision.
int stepProgress(std::size_t i, std::size_t n, double range)
{
    // With 3 records and a range of 900 the steps are 100, 400 and 700. Both callers loop over i
    // below n, so n is never zero here and the end of the range is left to the closing report.
    const float step = static_cast<float>(range / static_cast<double>(n));
    return 100 + static_cast<int>(static_cast<float>(i) * step);
}

std::optional<std::vector<FrameRecordData>> loadFrom(const kelm::zip::Unzip& archive,
                                                     const RecordFile::Progress& progress,
                                                     const RecordFile::Cancelled& cancelled)
{
    // Checked before anything is extracted: four entries per record plus the list. The product is
    // formed in 64 bits.
    if (archive.entryCount() > 4 * static_cast<std::int64_t>(RecordFile::MaxRecords) + 1) {
        throw FrameRecorderException(
            RecordFile::tr("Error on opening archive container:\n%1")
                .arg(RecordFile::tr("The archive holds more than %1 records.")
                         .arg(RecordFile::MaxRecords)));
    }
    report(progress, 100, QStringLiteral("Restoring record id list..."));
    QStringList ids;
    try {
        const kelm::core::memory::ByteArray names =
            archive.extract("names", RecordFile::MaxNamesBytes);
        // The conversion ends at the NUL byte that save puts after the list. Bytes outside ASCII
        // become characters that isValidId refuses below.
        const QString list = QString::fromLatin1(names.constData_s());
        // save writes a comma after each id, so "a,b," would otherwise yield an empty third name.
        ids = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(
            RecordFile::tr("Error on extracting record names list: %1").arg(text(e)));
    }
    QSet<QString> seen;
    for (const QString& id : ids) {
        // Ids become entry names, so each is checked before it is used for a lookup. A repeated id
        // would load the same entries twice.
        if (!RecordFile::isValidId(id) || seen.contains(id)) {
            // The name is cut for the message to one character over the limit, which bounds the
            // text yet still shows that it was too long.
            throw FrameRecorderException(
                RecordFile::tr("Error on extracting record names list: %1")
                    .arg(RecordFile::tr("The record name '%1' is not valid or used twice.")
                             .arg(id.left(RecordFile::MaxIdLength + 1))));
        }
        seen.insert(id);
    }
    if (ids.size() > RecordFile::MaxRecords) {
        throw FrameRecorderException(
            RecordFile::tr("Error on extracting record names list: %1")
                .arg(RecordFile::tr("The archive holds more than %1 records.")
                         .arg(RecordFile::MaxRecords)));
    }

    // Every record's entries are there before any is read: a file that lacks one is refused
    // before the work of reading those before it.
    for (const QString& listed : ids) {
        const std::string id = listed.toStdString();
        for (const EntryKind* kind :
             {&FrameEntry, &MatchingsEntry, &OriginalEntry, &BinarizedEntry}) {
            if (!archive.contains(id + kind->suffix)) {
                // The zip exception is not thrown; it only carries the cause into message(), so a
                // missing entry reads like a failed extraction.
                throw FrameRecorderException(message(
                    kind->extracting,
                    kelm::zip::Exception("The archive has no entry '" + id + kind->suffix + "'.")));
            }
        }
    }

    // A record file holds four entries per record and the list: a list that names fewer
    // records than that (an emptied or cut list) cannot be right.
    if (archive.entryCount() != 4 * static_cast<std::int64_t>(ids.size()) + 1) {
        throw FrameRecorderException(
            RecordFile::tr("Error on extracting record names list: %1")
                .arg(RecordFile::tr("It names %1 records, but the archive holds %2 entries.")
                         .arg(ids.size())
                         .arg(archive.entryCount())));
    }

    std::vector<FrameRecordData> records;
    records.reserve(static_cast<std::size_t>(ids.size()));
    const std::size_t n = static_cast<std::size_t>(ids.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Asked once before each record, so a cancel takes effect after the current one; the
        // records read so far are discarded with the local vector.
        if (cancelled && cancelled()) {
            return std::nullopt;
        }
        report(progress, stepProgress(i, n, 900.0), QStringLiteral("Loading record %1...").arg(i));
        const std::string id = ids[static_cast<qsizetype>(i)].toStdString();
        FrameRecordData data;
        // Each part is parsed straight into data, which joins the result only after all four have
        // succeeded; a failure leaves by exception and the caller gets no partial list.
        readEntry(archive, id, FrameEntry,
                  [&](ser::XmlReader& reader) { ser::readFrame(reader, data.frame); });
        readEntry(archive, id, MatchingsEntry,
                  [&](ser::XmlReader& reader) { ser::readMatchings(reader, data.matchings); });
        readEntry(archive, id, OriginalEntry,
                  [&](ser::XmlReader& reader) { ser::readImage(reader, data.originalImage); });
        readEntry(archive, id, BinarizedEntry,
                  [&](ser::XmlReader& reader) { ser::readImage(reader, data.binarizedImage); });
        records.push_back(std::move(data));
    }
    report(progress, 1000, QStringLiteral("Loading finished."));
    return records;
}

} // namespace

// Accepts non-empty ASCII names of letters, digits, '-' and '_' up to the length limit. This
// covers the digits and "-1" endings that FrameRecorder makes.
bool RecordFile::isValidId(const QString& id)
{
    if (id.isEmpty() || id.size() > MaxIdLength) {
        return false;
    }
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        // The comma must stay out because it separates the list, and the dot because it starts an
        // entry's suffix; path separators are excluded as well.
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                        (u >= 'a' && u <= 'z') || u == '-' || u == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

void RecordFile::save(const QString& fileName, const std::vector<FrameRecordPtr>& records,
                      const Progress& progress)
{
    report(progress, 100, QStringLiteral("Creating container file..."));
    const std::filesystem::path target = QFile::encodeName(fileName).toStdString();
    try {
        // The archive goes to a temporary file in the target's folder, renamed over the target
        // when complete; its entries are made one after the other while it is written.
        ser::AtomicFile::saveThroughDescriptor(target, [&](int fd) {
            kelm::zip::Zip archive;
            // The producer of "names" refers to this string, so it must live in the same scope as
            // closeInto and stay unchanged after the entry is added.
            std::string names;
            const std::size_t n = records.size();
            for (std::size_t i = 0; i < n; ++i) {
                const FrameRecordPtr& record = records[i];
                const std::string id = record->id().toStdString();
                names += id + ",";
                // The lambdas capture the shared pointer by value, which keeps the record alive
                // until its entry is written.
                addEntry(
                    archive, id, FrameEntry,
                    [record](ser::XmlWriter& writer) { ser::writeFrame(writer, record->frame()); },
                    [&progress, i, n] {
                        // Reported by the record's first entry when it is produced, so progress
                        // follows the writing and not the quick registration. The range of 800
                        // keeps these values below 900, ahead of the 930 for the list.
                        report(progress, stepProgress(i, n, 800.0),
                               QStringLiteral("Saving record %1...").arg(i));
                    });
                addEntry(archive, id, MatchingsEntry, [record](ser::XmlWriter& writer) {
                    ser::writeMatchings(writer, record->matchings());
                });
                addEntry(archive, id, OriginalEntry, [record](ser::XmlWriter& writer) {
                    ser::writeImage(writer, record->originalImage());
                });
                addEntry(archive, id, BinarizedEntry, [record](ser::XmlWriter& writer) {
                    ser::writeImage(writer, record->binarizedImage());
                });
            }
            try {
                // The id list ends with its NUL byte.
                names.push_back('\0');
                // Added after the loop, when the ids are complete; load finds the records and
                // their order only through this entry.
                archive.addProduced("names", [&progress, &names](const kelm::zip::Zip::Write& out) {
                    report(progress, 930, QStringLiteral("Saving record id list..."));
                    out(names.data(), names.size());
                });
            } catch (const kelm::zip::Exception& e) {
                throw FrameRecorderException(
                    tr("Error on adding list of record file names to archive container: %1")
                        .arg(text(e)));
            }
            // The real work happens here: the producers run and their output goes to the temporary
            // file. An exception leaves through saveThroughDescriptor, before the target is
            // replaced.
            archive.closeInto(fd);
        });
    } catch (const FrameRecorderException&) {
        // It already names the failing step, so it must not be wrapped in the general writing
        // message.
        throw;
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(tr("Error on writing archive container: %1").arg(text(e)));
    } catch (const quorva::io::IOException& e) {
        throw FrameRecorderException(tr("Error on writing archive container: %1").arg(text(e)));
    }
    // Reached only after the finished file has taken the target's place.
    report(progress, 1000, QStringLiteral("Saving finished."));
}

std::optional<std::vector<FrameRecordData>>
RecordFile::load(const QString& fileName, const Progress& progress, const Cancelled& cancelled)
{
    report(progress, 50, QStringLiteral("Opening container file..."));
    std::unique_ptr<kelm::zip::Unzip> archive;
    try {
        // The size limit applies to the archive file itself; the entries have their own limits
        // when they are extracted.
        archive = std::make_unique<kelm::zip::Unzip>(QFile::encodeName(fileName).toStdString(),
                                                     MaxFileBytes);
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(tr("Error on opening archive container:\n%1").arg(text(e)));
    }
    return loadFrom(*archive, progress, cancelled);
}

std::optional<std::vector<FrameRecordData>>
RecordFile::load(const kelm::core::memory::ByteArrayConst& bytes, const Progress& progress,
                 const Cancelled& cancelled)
{
    report(progress, 50, QStringLiteral("Opening container file..."));
    std::unique_ptr<kelm::zip::Unzip> archive;
    try {
        // Differs from the file overload only in the source: the bytes are already in memory, so
        // no file size limit is passed.
        archive = std::make_unique<kelm::zip::Unzip>(bytes);
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(tr("Error on opening archive container:\n%1").arg(text(e)));
    }
    return loadFrom(*archive, progress, cancelled);
}

} // namespace dolvane::recorder
