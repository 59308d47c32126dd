/*
 * Owns the test records and announces changes to them by signals, so that views holding plain
 * pointers can follow. Records enter through addTestRecordFromFile() or load() and leave through
 * the removal methods, newProject() or the next load(). load() gathers the file's contents in a
 * local object before it replaces the members, while save() leaves the writing to ProjectWriter
 * and then updates the file and the modified flag. Client events reach onEvent(), which hands
 * frame and connection notices to m_run and turns configuration changes into the modified signal.
 */
#include "testtool/project/Project.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <set>
#include <utility>

#include "client/gui/Prompter.h"
#include "platform/kelm_core/Exception.h"
#include "platform/kelm_zip/Exception.h"
#include "platform/kelm_zip/Unzip.h"
#include "testtool/project/PasswordProtection.h"
#include "testtool/project/ProgressReport.h"
#include "testtool/project/ProjectException.h"
#include "testtool/project/ProjectReader.h"
#include "testtool/project/ProjectWriter.h"
#include "vision/image/ImageException.h"
#include "vision/io/serialization/XmlReader.h"

namespace tirsel::project {

namespace ser = quorva::io::serialization;
using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;
using tirsel::util::SignalManager;

namespace {

QString latin1(const char* text)
{
    return QString::fromLatin1(text);
}

// Null when no window of the application has the focus; the message boxes then open without a
// parent.
QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

// The local static is constructed on the first call, which avoids depending on the initialisation
// order of other files' globals. Both singleton() and destroySingleton() work on this one pointer.
std::unique_ptr<Project>& projectHolder()
{
    static std::unique_ptr<Project> project;
    return project;
}

} // namespace

Project& Project::singleton()
{
    std::unique_ptr<Project>& project = projectHolder();
    if (!project) {
        project = std::make_unique<Project>();
    }
    return *project;
}

// Destroys the project at a chosen moment instead of during static destruction at program exit. A
// later singleton() call would create a fresh project.
void Project::destroySingleton()
{
    projectHolder().reset();
}

Project::Project() : name(tr("New project"))
{
    // Queued connections copy their arguments through the meta type system, so the record pointer
    // type has to be known to it by name.
    qRegisterMetaType<tirsel::tasks::core::TestRecord*>("tirsel::tasks::core::TestRecord*");
    client.addListener(this);
    connect(this, &Project::sendData, SignalManager::singleton(), &SignalManager::onReceiveData);
    // An automatic connection: emitted on the GUI thread it calls setModified() at once, emitted
    // on another thread it is queued, so m_modified is written on the thread the project lives on.
    connect(this, &Project::modified, this, &Project::setModified);
}

Project::~Project()
{
    // The order matters: the run's thread works with the client and the project's locks, so it has
    // to end first. The listener goes next, because onEvent() calls into m_run, and the records go
    // last.
    m_run.end();
    client.removeListenerAndWait(this);
    clearRecords();
}

void Project::setFileInfo(const QFileInfo& file)
{
    // A path that ends in a slash, such as "/data/", has an empty file name. The throw comes
    // before the assignment, so the previous file stays set.
    if (file.fileName().isEmpty()) {
        throw ProjectException(tr("File name is empty."));
    }
    m_file = file;
}

// Deletes the records without a signal. Pointers held by views dangle from here on, so a caller
// has to emit testRecordsRebuilt before control returns to them; the destructor is the exception.
void Project::clearRecords()
{
    m_records.clear();
}

// A snapshot in the order of m_records. The pointers stay owned by the project and are valid until
// their record is removed.
QVector<Project::TestRecord*> Project::testRecords() const
{
    QVector<TestRecord*> list;
    list.reserve(static_cast<qsizetype>(m_records.size()));
    for (const std::unique_ptr<TestRecord>& record : m_records) {
        list.append(record.get());
    }
    return list;
}

void Project::newProject()
{
    clearRecords();
    m_file = QFileInfo();
    name = tr("New project");
    cameraSettings.reset();
    // Sent after the records, file, name and camera settings have been reset, so that slots read
    // the new state. Clearing the flag last also overrides a modified signal that a directly
    // called slot may have emitted.
    emit testRecordsRebuilt();
    setModified(false);
}

Project::TestRecord* Project::addTestRecordFromFile(const QString& path)
{
    const QString title = tr("Image Error");
    const QString unreadable =
        tr("The file '%1' could not be opened as an image.\n\nMaybe the file is not an image or "
           "the file contains an unsupported image format.\nFurthermore make sure that the file "
           "is not exclusively used by another application.")
            .arg(path);
    // Checked before decoding, so a full project costs no image work. The limit is the reader's
    // own constant, which keeps a project from growing past what ProjectReader allows.
    if (testRecordCount() >= ProjectReader::MaxTestRecords) {
        quorva::gui::prompter().critical(
            activeWindow(), title,
            tr("The project already holds %1 test records, as many as a project can hold.")
                .arg(ProjectReader::MaxTestRecords));
        return nullptr;
    }
    std::shared_ptr<quorva::image::Image> image;
    try {
        QImageReader reader(path);
        image = ProjectReader::decodeImage(reader);
    } catch (const quorva::image::ImageException& e) {
        quorva::gui::prompter().critical(activeWindow(), title,
                                         unreadable + QStringLiteral("\n\n") + latin1(e.what()));
        return nullptr;
    }
    auto record = std::make_unique<TestRecord>(uniqueTestRecordId(), path, std::move(image));
    TestRecord* added = record.get();
    // The record joins the list before the signal, so a slot can already find it through
    // findTestRecord(). The plain pointer was taken beforehand because the move empties the
    // unique_ptr.
    m_records.push_back(std::move(record));
    emit testRecordAdded(added, -1);
    return added;
}

bool Project::removeTestRecord(TestRecord* record)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it->get() == record && record != nullptr) {
            // Ownership moves to a local, so the record is already out of the list while slots of
            // testRecordRemoved can still read it; it is deleted on return. The erase invalidates
            // the iterator, which is why the loop must not go on.
            std::unique_ptr<TestRecord> removed = std::move(*it);
            m_records.erase(it);
            emit testRecordRemoved(removed.get());
            return true;
        }
    }
    return false;
}

void Project::removeAllTestRecords()
{
    clearRecords();
    emit testRecordsRebuilt();
}

void Project::removeTestData(TestRecord* record, int kind)
{
    if (record == nullptr) {
        return;
    }
    // Announced before the clearing, so a directly connected slot still finds the data that is
    // about to go.
    emit testDataRemoved(record, kind);
    record->data(kind).clear();
    setModified(true);
}

void Project::removeAllTestData(int kind)
{
    for (const std::unique_ptr<TestRecord>& record : m_records) {
        record->data(kind).clear();
        emit testDataRemoved(record.get(), kind);
    }
    // Set once after the loop, so modifiedStatusChanged goes out a single time however many
    // records there are.
    setModified(true);
}

void Project::useResultAsReference(TestRecord* record)
{
    // Tested before anything is removed, so a record without a complete result keeps its old
    // reference when this throws.
    if (record == nullptr || !record->hasData(Result)) {
        throw tirsel::Exception(tr("The test record contains no test result."));
    }
    removeTestData(record, Reference);
    // The shared pointers must be taken before the result is removed: they keep the image, frame
    // and matchings alive while the record lets go of them, and are then handed to the reference.
    const std::shared_ptr<quorva::image::Image> image = record->dataImage(Result);
    const std::shared_ptr<quorva::analysis::Frame> frame = record->dataFrame(Result);
    const std::shared_ptr<quorva::database::Matchings> matchings = record->dataMatchings(Result);
    removeTestData(record, Result);
    record->setAnalysisData(Reference, matchings, frame);
    record->setImageData(Reference, image);
    emit testDataAdded(record, Reference);
    emit modified(true);
}

void Project::useAllResultsAsReference(bool overwrite)
{
    // The list holds plain pointers, so no record may be deleted while the loop runs, not even by
    // a slot of the signals emitted in it.
    const QVector<TestRecord*> list = testRecords();
    for (TestRecord* record : list) {
        {
            // The lock covers just the test of the flag and is released before the signal below.
            // QMutex is not recursive by default, so a slot that cancels from processingRecord
            // would otherwise block on its own thread.
            QMutexLocker lock(&runningMutex);
            if (!running) {
                break;
            }
        }
        emit processingRecord(record->name());
        // Without overwrite, a record that has both a result and a complete reference keeps both.
        // Testing for the result here also keeps useResultAsReference() from throwing and ending
        // the loop early.
        if (record->hasData(Result) && (overwrite || !record->hasData(Reference))) {
            useResultAsReference(record);
        }
    }
    // Emitted after a cancelled loop as well, so listeners waiting for the end are told either
    // way.
    emit finishedProcessAllRecords();
}

std::uint32_t Project::uniqueTestRecordId() const
{
    // Random identifiers in the generator's range 0..32767 keep records of merged or re-created
    // projects apart; a bounded number of draws, then the smallest free one, so that the search
    // always ends.
    for (int attempt = 0; attempt < 64; ++attempt) {
        // The upper bound of bounded() is exclusive, hence the added 1. Even with half of the
        // range taken, 64 misses in a row have a chance of 1 in 2^64, so the search below is for
        // nearly full ranges.
        const std::uint32_t id = QRandomGenerator::global()->bounded(MaxDrawnId + 1u);
        if (findTestRecord(id) == nullptr) {
            return id;
        }
    }
    std::set<std::uint32_t> used;
    for (const std::unique_ptr<TestRecord>& record : m_records) {
        used.insert(record->id);
    }
    // Counts up to the first gap: with 0, 1 and 3 in use it gives 2. With all of 0..32767 taken it
    // gives 32768, beyond the drawn range.
    std::uint32_t id = 0;
    while (used.count(id) != 0) {
        ++id;
    }
    return id;
}

// A linear search; null means that the identifier is free, which uniqueTestRecordId() relies on.
Project::TestRecord* Project::findTestRecord(std::uint32_t id) const
{
    for (const std::unique_ptr<TestRecord>& record : m_records) {
        if (record->id == id) {
            return record.get();
        }
    }
    return nullptr;
}

// Emits even when the value does not change, so slots must cope with repeated notices.
void Project::setModified(bool value)
{
    m_modified = value;
    emit modifiedStatusChanged();
}

void Project::cancelProcessAllTestRecords()
{
    m_run.cancel();
}

// Runs on the client's threads, so it must not touch the records or write m_modified directly; it
// only notifies m_run or emits a signal.
void Project::onEvent(const quorva::com::client::UpdateEvent& event)
{
    using quorva::com::client::UpdateEvent;
    switch (event.kind) {
    case UpdateEvent::NewData:
        m_run.frameDataArrived();
        break;
    case UpdateEvent::ConnectionChanged:
        m_run.connectionChanged();
        break;
    case UpdateEvent::DatabaseChanged:
    case UpdateEvent::CameraConfigChanged:
    case UpdateEvent::AnalyzerConfigChanged:
    case UpdateEvent::BreakupConfigChanged:
        // Queued to the GUI thread when the notice comes from another thread.
        emit modified(true);
        break;
    default:
        break;
    }
}

std::shared_ptr<quorva::image::Image> Project::readZipImage(const kelm::zip::Unzip& archive,
                                                            const QString& name, bool optional)
{
    return ProjectReader::readZipImage(archive, name, optional);
}

void Project::writeZipImage(kelm::zip::Zip& archive,
                            std::shared_ptr<const quorva::image::Image> image, const QString& name,
                            const std::function<void()>& started)
{
    ProjectWriter::writeZipImage(archive, std::move(image), name, started);
}

void Project::load(const QFileInfo& file)
{
    // Lives for the whole function, so each throw below also hides the progress display.
    ProgressReport progress(*this);
    progress.step(0, tr("Opening ZIP container..."));
    std::unique_ptr<kelm::zip::Unzip> archive;
    try {
        archive = std::make_unique<kelm::zip::Unzip>(
            QFile::encodeName(file.absoluteFilePath()).toStdString());
    } catch (const kelm::zip::Exception& e) {
        throw ProjectException(
            tr("The ZIP container could not be opened:\n%1").arg(latin1(e.what())));
    }

    progress.step(5, tr("Opening XML document..."));
    progress.step(10, tr("Reading XML document..."));
    ProjectContents contents = ProjectReader::readDocument(*archive);

    progress.step(15, tr("Reading test records.."));
    // The bar stands at 15 and the records share the remaining 85: ten records advance it by 8.5
    // each. An empty project gets 0.0 and avoids the division by zero.
    const double share =
        contents.records.empty() ? 0.0 : 85.0 / static_cast<double>(contents.records.size());
    const QString warningTitle = tr("Warning - Opening project");
    // Every part that could not be read is told once, after the load.
    QStringList lostParts = contents.lostParts;
    ProjectReader::readRecordImages(
        *archive, contents,
        [&](const TestRecord& record) {
            progress.advance(share, tr("Loading test record '%1'...").arg(record.name()));
        },
        [&](const QString& text) { lostParts << text; });

    QString password;
    // An unreadable password does not fail the load: the default takes its place and the user is
    // told at once, apart from the list of lost parts.
    try {
        password = PasswordProtection::unprotect(contents.cameraPasswordText);
    } catch (const kelm::core::Exception& e) {
        password = CameraSettings::defaultPassword();
        quorva::gui::prompter().warning(
            activeWindow(), warningTitle,
            tr("The camera password of the project could not be read: %1\nThe default "
               "password is used instead.")
                .arg(latin1(e.what())));
    }

    // Everything has been read: the project takes it over. The client goes first, it is the
    // only step that could still refuse.
    try {
        ser::XmlReader reader;
        ProjectReader::enterClientSection(reader, contents.configText);
        client.readConfiguration(reader);
    } catch (const std::exception& e) {
        throw ProjectException(tr("Error loading XML document: %1").arg(latin1(e.what())));
    }
    // The old records are deleted here and views are not told until testRecordsRebuilt, so nothing
    // in between may let them use their pointers.
    clearRecords();
    m_records = std::move(contents.records);
    name = contents.name;
    cameraSettings.name = contents.cameraName;
    cameraSettings.address = contents.cameraAddress;
    cameraSettings.login = contents.cameraLogin;
    cameraSettings.password = password;
    m_file = file;

    progress.text(tr("Building project tree view..."));
    emit testRecordsRebuilt();
    // Hides the display before the warning box opens; left to the destructor, it would stay
    // visible until the user closed the box.
    progress.finish();
    // A project that lost parts differs from its file: a save must not drop them unnoticed.
    setModified(!lostParts.isEmpty());
    if (!lostParts.isEmpty()) {
        quorva::gui::prompter().warning(activeWindow(), warningTitle, lostPartsText(lostParts));
    }
}

// Lists at most 20 parts so that the box stays readable: 23 lost parts give 20 lines and "... and
// 3 more.".
QString Project::lostPartsText(const QStringList& lostParts)
{
    constexpr qsizetype MaxListed = 20;
    QString text = tr("Parts of the project could not be read and were left empty:\n\n");
    text += QStringList(lostParts.mid(0, MaxListed)).join(QLatin1Char('\n'));
    if (lostParts.size() > MaxListed) {
        text += QLatin1Char('\n') + tr("... and %1 more.").arg(lostParts.size() - MaxListed);
    }
    return text;
}

void Project::save()
{
    save(m_file);
}

void Project::save(const QFileInfo& file)
{
    // When the writer throws, the lines below are not reached, so the project keeps its former
    // file and modified flag.
    const bool complete = ProjectWriter(*this).save(file);
    m_file = file;
    // The file does not hold everything the project does: it stays modified.
    setModified(!complete);
}

} // namespace tirsel::project
