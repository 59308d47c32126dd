/*
 * Saves a project as a zip archive holding config.xml and up to three PNG images per record. save
 * first builds the whole XML document in memory, so a failure there leaves the target file alone,
 * and then has writeArchive fill a temporary file. Images pass through two stages: addRecordImages
 * checks and registers them, and the PNG data is made later, inside closeInto. A record refused in
 * the first stage is listed in failed and the save continues, whereas an error in the second stage
 * ends it. Progress runs through both stages on one ProgressReport owned by save.
 */
#include "testtool/project/ProjectWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <string>
#include <utility>
#include <vector>

#include "client/gui/ImageConversion.h"
#include "client/gui/Prompter.h"
#include "client/io/serialization/RecordXml.h"
#include "platform/kelm_zip/Exception.h"
#include "platform/kelm_zip/Zip.h"
#include "testtool/project/PasswordProtection.h"
#include "testtool/project/ProgressReport.h"
#include "testtool/project/Project.h"
#include "testtool/project/ProjectException.h"
#include "vision/io/serialization/AtomicFile.h"
#include "vision/io/serialization/XmlWriter.h"

namespace tirsel::project {

namespace ser = quorva::io::serialization;
using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestData;
using tirsel::tasks::core::TestRecord;

namespace {

QString tr(const char* text)
{
    return Project::tr(text);
}

QString latin1(const char* text)
{
    return QString::fromLatin1(text);
}

// Null when no window of the application is active; the message box then has no parent.
QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

// The text as the file stores it (Latin-1); a text with other characters is noted, so that the
// user learns which texts the file cannot hold as they are.
std::string storedText(const QString& text, QStringList& unstorable)
{
    // Latin-1 ends at 0xFF, so "ü" (0xFC) is stored as it is, while "€" (0x20AC) becomes "?" in
    // the conversion below. The loop stops at the first such character, so one call lists its text
    // once at most.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            unstorable << text;
            break;
        }
    }
    return text.toLatin1().toStdString();
}

// Frame has to come before Matchings: once readTestData is past the frame position, it steps over
// a later Frame as unreadable. A part that is null gets no element, which the reader takes as
// absent. Images are not written here; they become archive entries of their own.
void writeTestData(ser::XmlWriter& writer, const char* element, const TestData& data)
{
    writer.beginElement(element);
    if (data.frame) {
        writer.beginElement("Frame");
        ser::writeFrame(writer, *data.frame);
        writer.endElement();
    }
    if (data.matchings) {
        writer.beginElement("Matchings");
        ser::writeMatchings(writer, *data.matchings);
        writer.endElement();
    }
    writer.endElement();
}

} // namespace

// Keeps a reference, so the project must outlive the writer.
ProjectWriter::ProjectWriter(Project& project) : m_project(project) {}

bool ProjectWriter::save(const QFileInfo& file)
{
    // Also catches a path that ends in a separator, such as "projects/", since its file name part
    // is empty.
    if (file.fileName().isEmpty()) {
        throw ProjectException(tr("File name is empty."));
    }
    ProgressReport progress(m_project);
    progress.step(0, tr("Saving project..."));

    progress.step(10, tr("Creating XML document.."));
    QStringList unstorable;
    QByteArray document;
    try {
        // Everything is converted to text before the archive is begun, so unstorable is complete
        // when the warning below lists it.
        document = buildDocument(unstorable);
    } catch (const std::exception& e) {
        throw ProjectException(tr("Error creating XML document: %1").arg(latin1(e.what())));
    }
    if (!unstorable.isEmpty()) {
        quorva::gui::prompter().warning(
            activeWindow(), tr("Warning - Saving project"),
            tr("These texts contain characters that a project file cannot hold; they are saved "
               "with '?' in their place:\n\n%1")
                .arg(unstorable.join(QLatin1Char('\n'))));
    }

    QStringList failed;
    writeArchive(file.absoluteFilePath(), document, progress, failed);

    progress.step(100, tr("Saving finished."));
    if (!failed.isEmpty()) {
        QString list;
        for (const QString& recordName : failed) {
            list += QLatin1Char('\'') + recordName + QStringLiteral("'\n");
        }
        quorva::gui::prompter().critical(
            activeWindow(), tr("Error - Saving project"),
            tr("Some test records could not be saved. The project filedoes not contain the "
               "following records:\n\n%1")
                .arg(list));
    }
    // False does not mean that nothing was written: the file is in place, but it lacks something
    // or holds "?" for some characters. A save that fails altogether throws instead.
    return failed.isEmpty() && unstorable.isEmpty();
}

// The element order is the one in which ProjectReader consumes the document, so both sides have to
// change together. unstorable is only added to, never cleared.
QByteArray ProjectWriter::buildDocument(QStringList& unstorable)
{
    const CameraSettings& camera = m_project.cameraSettings;
    const QVector<TestRecord*> records = m_project.testRecords();
    ser::XmlWriter writer;
    writer.beginElement("TirselProject");
    writer.writeString("Name", storedText(m_project.name, unstorable));
    writer.beginElement("CameraSettings");
    writer.writeString("Name", storedText(camera.name, unstorable));
    writer.writeString("IP-Address", storedText(camera.address, unstorable));
    writer.writeString("Login", storedText(camera.login, unstorable));
    // Does not go through storedText, so the password cannot turn up in the list of texts shown to
    // the user.
    writer.writeString("Password",
                       PasswordProtection::protect(camera.password).toLatin1().toStdString());
    writer.endElement();
    writer.beginElement("Client");
    m_project.client.writeConfiguration(writer);
    writer.endElement();
    // The count and the loop use the same list. They must agree, because the reader expects
    // exactly this many TestRecord elements.
    writer.writeInt32("TestRecordsCount", static_cast<std::int32_t>(records.size()));
    for (const TestRecord* record : records) {
        writer.beginElement("TestRecord");
        writer.writeUInt32("ID", record->id);
        writer.writeString("Name", storedText(record->name(), unstorable));
        writer.writeString("SourceFile", storedText(record->sourceFile(), unstorable));
        if (record->hasData(Reference)) {
            writeTestData(writer, "Reference", record->reference);
        }
        if (record->hasData(Result)) {
            writeTestData(writer, "Result", record->result);
        }
        writer.endElement();
    }
    writer.endElement();
    const std::string text = writer.toString();
    // Copies the bytes, which is needed because text ends with this function.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void ProjectWriter::writeArchive(const QString& path, const QByteArray& document,
                                 ProgressReport& progress, QStringList& failed)
{
    progress.step(15, tr("Creating ZIP container..."));
    // The archive goes to a temporary file in the target folder that is renamed over the target
    // once complete, so the old file stays whole until the new one is; what killed saves of the
    // same file left beside it goes first. The record images are made one at a time while the
    // archive is written.
    bool created = false;
    try {
        // The order inside is fixed: config.xml and the images are registered first, then
        // closeInto writes the archive to the descriptor. An exception leaving this function means
        // that the archive was not completed, and it reaches the handlers below.
        ser::AtomicFile::saveThroughDescriptor(QFile::encodeName(path).toStdString(), [&](int fd) {
            kelm::zip::Zip archive;
            // Set once the archive object exists, so that a later error is reported as "could not
            // be written" and an earlier one, such as a temporary file that cannot be opened, as
            // "could not be created".
            created = true;
            progress.step(20, tr("Adding XML document..."));
            try {
                archive.add("config.xml",
                            kelm::core::memory::ByteArrayConst::fromRawData(
                                document.constData(), static_cast<std::size_t>(document.size())));
            } catch (const kelm::zip::Exception& e) {
                throw ProjectException(tr("The XML configuration document could not be saved: %1")
                                           .arg(latin1(e.what())));
            }
            addRecordImages(archive, progress, failed);
            archive.closeInto(fd);
            progress.step(95, tr("Moving project file..."));
        });
    } catch (const ProjectException&) {
        // Passed on unchanged, because its text is already meant for the user; the next handler
        // would wrap it in a second message.
        throw;
    } catch (const std::exception& e) {
        throw ProjectException((created ? tr("The ZIP container could not be written:\n%1")
                                        : tr("The ZIP container could not be created:\n%1"))
                                   .arg(latin1(e.what())));
    }
}

void ProjectWriter::addRecordImages(kelm::zip::Zip& archive, ProgressReport& progress,
                                    QStringList& failed)
{
    const QVector<TestRecord*> records = m_project.testRecords();
    // The images fill the 75 points between step 20 and step 95. The share is a double because
    // with 200 records it is 0.375, which would be 0 as an integer. The test for an empty list
    // avoids a division by zero.
    const double share = records.empty() ? 0.0 : 75.0 / static_cast<double>(records.size());
    for (const TestRecord* record : records) {
        // Told when the record's first image is made, or now when it has none.
        const QString recordName = record->name();
        // Runs later, while closeInto produces the images. The name is therefore copied, and
        // progress, held by reference, has to live until closeInto returns; it belongs to save,
        // which outlasts both.
        const auto started = [&progress, share, recordName] {
            progress.advance(share, tr("Adding test record '%1'...").arg(recordName));
        };
        const QString id = QString::number(record->id);
        std::vector<std::pair<std::shared_ptr<const quorva::image::Image>, QString>> images;
        if (record->image()) {
            images.emplace_back(record->image(), QStringLiteral("img/%1.png").arg(id));
        }
        // The image pointer is not tested here. If it is null, writeZipImage refuses it and the
        // record ends up in failed.
        if (record->hasData(Reference)) {
            images.emplace_back(record->reference.image, QStringLiteral("refImg/%1.png").arg(id));
        }
        if (record->hasData(Result)) {
            images.emplace_back(record->result.image, QStringLiteral("resImg/%1.png").arg(id));
        }
        if (images.empty()) {
            started();
        }
        try {
            for (std::size_t i = 0; i < images.size(); ++i) {
                // Only the first image carries the callback, so a record with three images
                // advances the progress once and not three times.
                writeZipImage(archive, images[i].first, images[i].second,
                              i == 0 ? std::function<void()>(started) : std::function<void()>());
            }
        } catch (const kelm::zip::Exception&) {
            // Images of the record added before the failing one stay in the archive, as they
            // did when every image was added at once; the record is named in the summary.
            failed << record->name();
            quorva::gui::prompter().warning(
                activeWindow(), tr("Warning - Saving project"),
                tr("The test record '%1' could not be saved.\nClick OK to continue.")
                    .arg(record->name()));
        }
    }
}

void ProjectWriter::writeZipImage(kelm::zip::Zip& archive,
                                  std::shared_ptr<const quorva::image::Image> image,
                                  const QString& name, const std::function<void()>& started)
{
    // Never an archive that silently lacks an image the project holds: an image that has no
    // picture is refused now, while the save can still go on without its record.
    const std::string entry = name.toStdString();
    // Captures entry by value because the producer below keeps a copy of this function and may
    // call it after writeZipImage has returned.
    const auto unstorable = [entry] {
        return kelm::zip::Exception("The image of '" + entry + "' cannot be stored as PNG.");
    };
    // This conversion only tests whether a picture results, and its pixels are dropped at once.
    // Throwing here still reaches the handler in addRecordImages, which can name the record.
    if (!image || quorva::gui::toQImage(*image).isNull()) {
        throw unstorable();
    }
    // The PNG is made when the archive is written, so that a save holds one of them at a time.
    archive.addProduced(
        entry,
        [image, started, unstorable](const kelm::zip::Zip::Write& write) {
            if (started) {
                started();
            }
            const QImage picture = quorva::gui::toQImage(*image);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // The picture is tested again because this is a fresh conversion. An encoder that
            // reports success but delivers no bytes counts as a failure too, so no empty entry is
            // written.
            if (picture.isNull() || !picture.save(&buffer, "PNG") || bytes.isEmpty()) {
                throw unstorable();
            }
            write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        },
        kelm::zip::Zip::Compression::Store);
}

} // namespace tirsel::project
