/*
 * Turns a project archive into a ProjectContents in two passes: readDocument parses config.xml
 * through readConfig and readXml, then readRecordImages decodes the image entries named after the
 * identifiers found in the first pass. A bad header, client section, count or identifier ends the
 * load with a ProjectException, a damaged frame or matchings becomes a line in lostParts, and an
 * image problem becomes a call to warning. One XmlReader is handed from function to function and
 * its position is their shared state, so they must run in the order of the elements in the
 * document.
 */
#include "testtool/project/ProjectReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <set>

#include "client/io/serialization/RecordXml.h"
#include "platform/kelm_zip/Exception.h"
#include "platform/kelm_zip/Unzip.h"
#include "testtool/project/ProjectException.h"
#include "testtool/util/ImageConverter.h"
#include "vision/image/ImageException.h"
#include "vision/io/serialization/ConfigurationXml.h"
#include "vision/io/serialization/DatabaseXml.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/XmlReader.h"

namespace tirsel::project {

namespace ser = quorva::io::serialization;
using quorva::image::Image;
using quorva::image::ImageException;
using tirsel::tasks::core::TestData;
using tirsel::tasks::core::TestRecord;

namespace {

// Free functions have no class to supply a translation context, so the context is named here. It
// must stay the literal string under which the translations are filed, or the texts appear
// untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("tirsel::project::Project", text);
}

// Latin-1 maps each byte to the character of the same number, so the conversion cannot fail,
// whatever bytes the element holds. It mirrors storedText in the writer; changing the encoding on
// one side alone would garble names with umlauts.
QString readText(ser::XmlReader& reader, const char* name)
{
    std::string bytes;
    reader.readString(name, bytes);
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// On true the reader is inside the element and the caller owes the matching endElement; on false
// it owes nothing. Any SerializationException from beginElement counts as absence.
bool tryEnter(ser::XmlReader& reader, const char* name)
{
    try {
        reader.beginElement(name);
        return true;
    } catch (const ser::SerializationException&) {
        // Absent: the reader stays where it was.
        return false;
    }
}

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads one part (frame or matchings) of an outcome when it stands at the reader's position.
// Each part is tried on its own: one that cannot be read is stepped over, stays empty and is
// noted in lost; the rest of the record and the project are read as usual.
template <typename Part>
void tryPart(ser::XmlReader& reader, const char* element, const QString& part,
             std::shared_ptr<Part>& target, const std::function<void(ser::XmlReader&, Part&)>& read,
             const std::function<void(const QString&, const QString&)>& lost)
{
    if (reader.nextName() != element) {
        return; // absent
    }
    // The mark is taken before beginElement, so that after a failure at any depth restore goes
    // back to the start of the part and skipElement passes it as a whole. Skipping from the point
    // of failure would leave the reader somewhere inside the part, and what follows would be
    // misread.
    const ser::XmlReader::Mark before = reader.mark();
    try {
        auto value = std::make_shared<Part>();
        reader.beginElement(element);
        read(reader, *value);
        reader.endElement();
        // Assigned only after endElement has succeeded, so a half-read part never reaches the
        // record: target keeps the null that readTestData gave it.
        target = std::move(value);
    } catch (const ser::SerializationException& e) {
        reader.restore(before);
        reader.skipElement();
        lost(part, latin1(e.what()));
    }
}

// Frame and matchings of one outcome, each optional and each tried on its own. Elements of
// another name (a damaged tag) are stepped over and noted as well, so that one damaged part
// never costs the record or the project.
void readTestData(ser::XmlReader& reader, TestData& data, const QString& outcome,
                  const std::function<void(const QString&, const QString&)>& lost)
{
    data.frame.reset();
    data.matchings.reset();
    // Steps to the next element that the following tryPart can use, or to the end of the outcome,
    // where nextName is empty. With the elements Foo, Frame, Bar, Matchings, the first call passes
    // Foo and stops at Frame, the second passes Bar and stops at Matchings. The second call no
    // longer stops at a Frame, so a repeated one is noted as unreadable too.
    const auto stepOverUnknown = [&](bool beforeMatchings) {
        for (std::string name = reader.nextName();
             !name.empty() && name != "Matchings" && (!beforeMatchings || name != "Frame");
             name = reader.nextName()) {
            reader.skipElement();
            lost(outcome, tr("The element <%1> cannot be read.").arg(latin1(name)));
        }
    };
    stepOverUnknown(true);
    tryPart<quorva::analysis::Frame>(
        reader, "Frame", tr("%1 frame").arg(outcome), data.frame,
        [](ser::XmlReader& r, quorva::analysis::Frame& frame) { ser::readFrame(r, frame); }, lost);
    stepOverUnknown(false);
    tryPart<quorva::database::Matchings>(
        reader, "Matchings", tr("%1 matchings").arg(outcome), data.matchings,
        [](ser::XmlReader& r, quorva::database::Matchings& matchings) {
            ser::readMatchings(r, matchings);
        },
        lost);
    // Consumes what follows the matchings, a second Matchings included, so that the caller's
    // endElement finds the outcome fully read. The name is reported before the skip because
    // nextName gives the following element afterwards.
    while (!reader.nextName().empty()) {
        lost(outcome, tr("The element <%1> cannot be read.").arg(latin1(reader.nextName())));
        reader.skipElement();
    }
}

// Leaves TirselProject and Client open on purpose: readXml goes on with the client section from
// here, and enterClientSection hands the reader over in this position. The password text is taken
// as stored and not decoded.
void readHeader(ser::XmlReader& reader, ProjectContents& contents)
{
    reader.beginElement("TirselProject");
    contents.name = readText(reader, "Name");
    reader.beginElement("CameraSettings");
    contents.cameraName = readText(reader, "Name");
    contents.cameraAddress = readText(reader, "IP-Address");
    contents.cameraLogin = readText(reader, "Login");
    contents.cameraPasswordText = readText(reader, "Password");
    reader.endElement();
    reader.beginElement("Client");
}

// The same checks the client applies when it takes the section over, so that taking it over
// after the whole file has been read cannot fail.
void checkClientSection(ser::XmlReader& reader)
{
    // The values read are dropped; only an exception matters here. The reader must be just inside
    // Client, and the caller closes that element afterwards.
    reader.beginElement("Camera");
    ser::readCameraConfig(reader);
    reader.endElement();
    reader.beginElement("Analyzer");
    ser::readAnalyzerConfig(reader);
    reader.endElement();
    reader.beginElement("Database");
    ser::readDatabaseSection(reader);
    reader.endElement();
    reader.beginElement("PolygonDivider");
    ser::readBreakupConfig(reader);
    reader.endElement();
}

void readXml(const std::string& text, ProjectContents& contents)
{
    ser::XmlReader reader;
    reader.setStrictNumbers(true);
    ser::fromString(reader, text.c_str());
    readHeader(reader, contents);
    checkClientSection(reader);
    // Closes the Client element that readHeader opened; the record count and the records are its
    // siblings, not its children.
    reader.endElement();

    std::int32_t count = 0;
    reader.readInt32("TestRecordsCount", count);
    // Checked before the loop, so that a false count is refused before any record is built: -1 and
    // 65537 throw, 0 and 65536 pass. With 0 the project simply has no records.
    if (count < 0 || count > ProjectReader::MaxTestRecords) {
        throw ser::SerializationException("TestRecordsCount " + std::to_string(count) +
                                          " is outside 0.." +
                                          std::to_string(ProjectReader::MaxTestRecords) + ".");
    }
    std::set<std::uint32_t> ids;
    for (std::int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<TestRecord>();
        reader.beginElement("TestRecord");
        reader.readUInt32("ID", record->id);
        record->setName(readText(reader, "Name"));
        record->setSourceFile(readText(reader, "SourceFile"));
        // The name must already be set when this is called, since it goes into the message. A
        // damaged frame gives "The reference frame of test record 'A' could not be read: ...".
        // Passing all three texts to one arg call replaces the markers in a single pass, so a
        // record name that contains "%3" is left as it is.
        const auto lost = [&](const QString& part, const QString& reason) {
            contents.lostParts << tr("The %1 of test record '%2' could not be read: %3")
                                      .arg(part, record->name(), reason);
        };
        if (tryEnter(reader, "Reference")) {
            readTestData(reader, record->reference, tr("reference"), lost);
            reader.endElement();
        }
        if (tryEnter(reader, "Result")) {
            readTestData(reader, record->result, tr("result"), lost);
            reader.endElement();
        }
        reader.endElement();
        // Images are found by identifier: two records of one identifier would share them.
        if (!ids.insert(record->id).second) {
            throw ser::SerializationException("Test record ID " + std::to_string(record->id) +
                                              " is used twice.");
        }
        contents.records.push_back(std::move(record));
    }
}

// Must give the same paths as addRecordImages in the writer: folder "refImg" and identifier 7 make
// "refImg/7.png".
QString entryName(const char* folder, std::uint32_t id)
{
    return QString::fromLatin1(folder) + QLatin1Char('/') + QString::number(id) +
           QStringLiteral(".png");
}

void readImages(const kelm::zip::Unzip& archive, TestRecord& record,
                const ProjectReader::Warning& warning)
{
    const auto corrupted = [&](const ImageException& e) {
        warning(tr("The image data of test record '%1' is corrupted: %2")
                    .arg(record.name(), latin1(e.what())));
    };
    // Two levels of handling: an ImageException concerns one picture, so the next one is still
    // tried, while a zip exception leaves the inner blocks and skips the record's remaining
    // images. Images set before that stay in the record. Either way the load goes on with the next
    // record.
    try {
        try {
            // The record's own image is required, unlike the two below, so a missing "img" entry
            // raises the zip exception and the reference and result images are not tried.
            record.setImage(ProjectReader::readZipImage(archive, entryName("img", record.id)));
        } catch (const ImageException& e) {
            corrupted(e);
        }
        try {
            record.reference.image =
                ProjectReader::readZipImage(archive, entryName("refImg", record.id), true);
        } catch (const ImageException& e) {
            corrupted(e);
        }
        try {
            record.result.image =
                ProjectReader::readZipImage(archive, entryName("resImg", record.id), true);
        } catch (const ImageException& e) {
            corrupted(e);
        }
    } catch (const kelm::zip::Exception& e) {
        warning(tr("The test record '%1' could not be loaded: %2")
                    .arg(record.name(), latin1(e.what())));
    }
}

} // namespace

std::shared_ptr<Image> ProjectReader::readZipImage(const kelm::zip::Unzip& archive,
                                                   const QString& name, bool optional)
{
    const std::string entry = name.toStdString();
    if (optional && !archive.contains(entry)) {
        return {};
    }
    const kelm::core::memory::ByteArray bytes = archive.extract(entry, MaxImageEntryBytes);
    // fromRawData does not copy, so bytes has to outlive data, buffer and reader. It is declared
    // first and therefore destroyed last.
    QByteArray data =
        QByteArray::fromRawData(bytes.constData(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeImage(reader);
}

std::shared_ptr<Image> ProjectReader::decodeImage(QImageReader& reader)
{
    // Taken from the header without decoding pixels. The size is invalid when the format is not
    // recognised or its reader cannot tell the size in advance, and such data is refused as well.
    const QSize size = reader.size();
    if (!size.isValid()) {
        throw ImageException("The data is not a readable image.");
    }
    if (size.width() > util::ImageConverter::MaxSide ||
        size.height() > util::ImageConverter::MaxSide) {
        throw ImageException("The image is " + std::to_string(size.width()) + " x " +
                             std::to_string(size.height()) +
                             " pixels; at most 32767 pixels a side are supported.");
    }
    // Counts three bytes a pixel. The side limit alone is not enough: 32767 x 32767 x 3 is
    // 3221028867, which also exceeds 32 bits, so the cast must come before the first
    // multiplication.
    if (static_cast<std::int64_t>(size.width()) * size.height() * 3 > Image::MaxByteCount) {
        throw ImageException("The image is " + std::to_string(size.width()) + " x " +
                             std::to_string(size.height()) + " pixels, more than an image holds.");
    }
    QImage picture;
    if (!reader.read(&picture)) {
        throw ImageException(reader.errorString().toStdString());
    }
    return util::ImageConverter::fromQImage(picture);
}

void ProjectReader::enterClientSection(ser::XmlReader& reader, const std::string& configText)
{
    ser::fromString(reader, configText.c_str());
    // readHeader needs somewhere to put the header texts; here it is called only for the position
    // it leaves the reader in.
    ProjectContents ignored;
    readHeader(reader, ignored);
}

ProjectContents ProjectReader::readDocument(const kelm::zip::Unzip& archive)
{
    // The limit is 1 + 3 x 65536 = 196609, one document and three images for each of the most
    // records allowed. It is tested before anything is extracted.
    if (archive.entryCount() > MaxEntries) {
        throw ProjectException(tr("The ZIP container could not be opened:\n%1")
                                   .arg(tr("It holds more than %1 entries.").arg(MaxEntries)));
    }
    if (!archive.contains("config.xml")) {
        throw ProjectException(tr("The opened file contains no valid Tirsel project."));
    }
    std::string text;
    try {
        const kelm::core::memory::ByteArray config = archive.extract("config.xml", MaxConfigBytes);
        text.assign(config.constData(), config.size());
    } catch (const std::exception& e) {
        throw ProjectException(tr("Error loading XML document: %1").arg(latin1(e.what())));
    }
    return readConfig(std::move(text));
}

ProjectContents ProjectReader::readConfig(std::string text)
{
    ProjectContents contents;
    // Moved in before parsing, so the parser works on the very text that the caller receives in
    // configText.
    contents.configText = std::move(text);
    try {
        // Any exception discards the local contents with the records read so far, so a caller gets
        // a complete document or none.
        readXml(contents.configText, contents);
    } catch (const std::exception& e) {
        throw ProjectException(tr("Error loading XML document: %1").arg(latin1(e.what())));
    }
    return contents;
}

void ProjectReader::readRecordImages(const kelm::zip::Unzip& archive, ProjectContents& contents,
                                     const RecordStarted& recordStarted, const Warning& warning)
{
    // Calling an empty std::function throws std::bad_function_call, so a missing warning is
    // replaced by one that does nothing; a missing recordStarted is skipped instead.
    const Warning ignore = [](const QString&) {};
    for (const std::unique_ptr<TestRecord>& record : contents.records) {
        if (recordStarted) {
            recordStarted(*record);
        }
        readImages(archive, *record, warning ? warning : ignore);
    }
}

ProjectContents ProjectReader::read(const kelm::zip::Unzip& archive,
                                    const RecordStarted& recordStarted, const Warning& warning)
{
    // The document comes first because the image entries are looked up by the identifiers of its
    // records.
    ProjectContents contents = readDocument(archive);
    readRecordImages(archive, contents, recordStarted, warning);
    return contents;
}

} // namespace tirsel::project
