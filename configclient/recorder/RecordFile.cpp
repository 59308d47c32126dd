#include "configclient/recorder/RecordFile.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <exception>

#include "client/io/serialization/RecordXml.h"
#include "configclient/recorder/FrameRecorderException.h"
#include "platform/kelm_zip/Exception.h"
#include "platform/kelm_zip/Unzip.h"
#include "platform/kelm_zip/Zip.h"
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

void report(const RecordFile::Progress& progress, int value, const QString& label)
{
    if (progress) {
        progress(value, label);
    }
}

// One of the four entries of a record: its suffix, its element, its size bound and the four
// failure messages (adding, saving, extracting, deserializing).
struct EntryKind {
    const char* suffix;
    const char* element;
    std::uint64_t maxBytes;
    const char* adding;
    const char* saving;
    const char* extracting;
    const char* parsing;
};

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

template <typename Write>
void addEntry(kelm::zip::Zip& archive, const std::string& id, const EntryKind& kind,
              const Write& write)
{
    try {
        ser::XmlWriter writer;
        writer.beginElement(kind.element);
        write(writer);
        writer.endElement();
        const std::string document = writer.toString();
        archive.add(id + kind.suffix, kelm::core::memory::ByteArrayConst::fromRawData(
                                          document.data(), document.size()));
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(message(kind.adding, e));
    } catch (const ser::SerializationException& e) {
        throw FrameRecorderException(message(kind.saving, e));
    }
}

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
        reader.parse(std::string_view(bytes.constData(), bytes.size()));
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
    const float step = static_cast<float>(range / static_cast<double>(n));
    return 100 + static_cast<int>(static_cast<float>(i) * step);
}

std::vector<FrameRecordData> loadFrom(const kelm::zip::Unzip& archive,
                                      const RecordFile::Progress& progress)
{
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
        const QString list = QString::fromLatin1(names.constData_s());
        ids = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(
            RecordFile::tr("Error on extracting record names list: %1").arg(text(e)));
    }
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (!RecordFile::isValidId(id) || seen.contains(id)) {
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

    std::vector<FrameRecordData> records;
    records.reserve(static_cast<std::size_t>(ids.size()));
    const std::size_t n = static_cast<std::size_t>(ids.size());
    for (std::size_t i = 0; i < n; ++i) {
        report(progress, stepProgress(i, n, 900.0), QStringLiteral("Loading record %1...").arg(i));
        const std::string id = ids[static_cast<qsizetype>(i)].toStdString();
        FrameRecordData data;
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

bool RecordFile::isValidId(const QString& id)
{
    if (id.isEmpty() || id.size() > MaxIdLength) {
        return false;
    }
    for (const QChar c : id) {
        const char16_t u = c.unicode();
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
    const std::string target = QFile::encodeName(fileName).toStdString();
    try {
        // libzip writes the archive to a temporary file beside the target and renames it over
        // the target only when close() succeeds.
        kelm::zip::Zip archive(target);
        std::string names;
        const std::size_t n = records.size();
        for (std::size_t i = 0; i < n; ++i) {
            const FrameRecord& record = *records[i];
            const std::string id = record.id().toStdString();
            names += id + ",";
            report(progress, stepProgress(i, n, 800.0),
                   QStringLiteral("Saving record %1...").arg(i));
            addEntry(archive, id, FrameEntry,
                     [&](ser::XmlWriter& writer) { ser::writeFrame(writer, record.frame()); });
            addEntry(archive, id, MatchingsEntry, [&](ser::XmlWriter& writer) {
                ser::writeMatchings(writer, record.matchings());
            });
            addEntry(archive, id, OriginalEntry, [&](ser::XmlWriter& writer) {
                ser::writeImage(writer, record.originalImage());
            });
            addEntry(archive, id, BinarizedEntry, [&](ser::XmlWriter& writer) {
                ser::writeImage(writer, record.binarizedImage());
            });
        }
        report(progress, 930, QStringLiteral("Saving record id list..."));
        try {
            // The id list ends with its NUL byte.
            archive.add("names", kelm::core::memory::ByteArrayConst::fromRawData(names.c_str(),
                                                                                 names.size() + 1));
        } catch (const kelm::zip::Exception& e) {
            throw FrameRecorderException(
                tr("Error on adding list of record file names to archive container: %1")
                    .arg(text(e)));
        }
        try {
            archive.close();
        } catch (const kelm::zip::Exception& e) {
            throw FrameRecorderException(tr("Error on writing archive container: %1").arg(text(e)));
        }
    } catch (const FrameRecorderException&) {
        throw;
    } catch (const kelm::zip::Exception& e) {
        // Creating the archive.
        throw FrameRecorderException(tr("Error on writing archive container: %1").arg(text(e)));
    }
    report(progress, 1000, QStringLiteral("Saving finished."));
}

std::vector<FrameRecordData> RecordFile::load(const QString& fileName, const Progress& progress)
{
    report(progress, 50, QStringLiteral("Opening container file..."));
    std::unique_ptr<kelm::zip::Unzip> archive;
    try {
        archive = std::make_unique<kelm::zip::Unzip>(QFile::encodeName(fileName).toStdString());
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(tr("Error on opening archive container:\n%1").arg(text(e)));
    }
    return loadFrom(*archive, progress);
}

std::vector<FrameRecordData> RecordFile::load(const kelm::core::memory::ByteArrayConst& bytes,
                                              const Progress& progress)
{
    report(progress, 50, QStringLiteral("Opening container file..."));
    std::unique_ptr<kelm::zip::Unzip> archive;
    try {
        archive = std::make_unique<kelm::zip::Unzip>(bytes);
    } catch (const kelm::zip::Exception& e) {
        throw FrameRecorderException(tr("Error on opening archive container:\n%1").arg(text(e)));
    }
    return loadFrom(*archive, progress);
}

} // namespace dolvane::recorder
