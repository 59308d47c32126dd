#include "testtool/project/Project.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThread>
#include <cstring>
#include <set>
#include <thread>

#include "client/gui/ImageConversion.h"
#include "client/gui/Prompter.h"
#include "client/io/serialization/RecordXml.h"
#include "platform/kelm_core/Exception.h"
#include "platform/kelm_qt/StringCipher.h"
#include "platform/kelm_zip/Exception.h"
#include "platform/kelm_zip/Unzip.h"
#include "platform/kelm_zip/Zip.h"
#include "testtool/project/AutoTestThread.h"
#include "testtool/project/ProjectException.h"
#include "testtool/project/ProjectReader.h"
#include "testtool/util/ImageConverter.h"
#include "testtool/windows/project/autotesting/ProgressDialog.h"
#include "vision/image/ImageException.h"
#include "vision/io/serialization/AtomicFile.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

namespace tirsel::project {

namespace ser = quorva::io::serialization;
using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestData;
using tirsel::util::SignalManager;

const QByteArray Project::PasswordPurpose("Tirsel project camera password");

namespace {

// Marks a password element that holds the protected form (base64) instead of older files'
// plain text.
const QString ProtectedPrefix = QStringLiteral("{protected}");

QString latin1(const char* text)
{
    return QString::fromLatin1(text);
}

std::string localName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The text as the file stores it (Latin-1); a text with other characters is noted, so that the
// user learns which texts the file cannot hold as they are.
std::string storedText(const QString& text, QStringList& unstorable)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            unstorable << text;
            break;
        }
    }
    return text.toLatin1().toStdString();
}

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

QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

// Hides the progress display on every way out of a load or save.
class ProgressScope {
public:
    explicit ProgressScope(Project& project) : m_project(project) {}
    ~ProgressScope() { finish(); }
    void finish()
    {
        if (!m_done) {
            m_done = true;
            emit m_project.sendData(SignalManager::HideProgress);
        }
    }

private:
    Project& m_project;
    bool m_done = false;
};

} // namespace

namespace {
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

void Project::destroySingleton()
{
    projectHolder().reset();
}

Project::Project() : name(tr("New project"))
{
    qRegisterMetaType<tirsel::tasks::core::TestRecord*>("tirsel::tasks::core::TestRecord*");
    client.addListener(this);
    connect(this, &Project::sendData, SignalManager::singleton(), &SignalManager::onReceiveData);
    connect(this, &Project::modified, this, &Project::setModified);
}

Project::~Project()
{
    if (m_runThread != nullptr) {
        cancelProcessAllTestRecords();
        m_runThread->wait();
        delete m_runThread;
        m_runThread = nullptr;
    }
    client.removeListenerAndWait(this);
    clearRecords();
}

void Project::setFileInfo(const QFileInfo& file)
{
    if (file.fileName().isEmpty()) {
        throw ProjectException(tr("File name is empty."));
    }
    m_file = file;
}

void Project::clearRecords()
{
    m_records.clear();
}

QVector<Project::TestRecord*> Project::testRecords() const
{
    QVector<TestRecord*> list;
    list.reserve(static_cast<qsizetype>(m_records.size()));
    for (const std::unique_ptr<TestRecord>& record : m_records) {
        list.append(record.get());
    }
    return list;
}

void Project::progress(SignalManager::Role role, const QVariant& data)
{
    emit sendData(role, data);
}

void Project::newProject()
{
    clearRecords();
    m_file = QFileInfo();
    name = tr("New project");
    cameraSettings.reset();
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
    m_records.push_back(std::move(record));
    emit testRecordAdded(added, -1);
    return added;
}

bool Project::removeTestRecord(TestRecord* record)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it->get() == record && record != nullptr) {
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
    setModified(true);
}

void Project::useResultAsReference(TestRecord* record)
{
    if (record == nullptr || !record->hasData(Result)) {
        throw tirsel::Exception(tr("The test record contains no test result."));
    }
    removeTestData(record, Reference);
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
    const QVector<TestRecord*> list = testRecords();
    for (TestRecord* record : list) {
        {
            QMutexLocker lock(&runningMutex);
            if (!running) {
                break;
            }
        }
        emit processingRecord(record->name());
        if (record->hasData(Result) && (overwrite || !record->hasData(Reference))) {
            useResultAsReference(record);
        }
    }
    emit finishedProcessAllRecords();
}

std::uint32_t Project::uniqueTestRecordId() const
{
    // Random identifiers in the generator's range 0..32767 keep records of merged or re-created
    // projects apart; a bounded number of draws, then the smallest free one, so that the search
    // always ends.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::uint32_t id = QRandomGenerator::global()->bounded(MaxDrawnId + 1u);
        if (findTestRecord(id) == nullptr) {
            return id;
        }
    }
    std::set<std::uint32_t> used;
    for (const std::unique_ptr<TestRecord>& record : m_records) {
        used.insert(record->id);
    }
    std::uint32_t id = 0;
    while (used.count(id) != 0) {
        ++id;
    }
    return id;
}

Project::TestRecord* Project::findTestRecord(std::uint32_t id) const
{
    for (const std::unique_ptr<TestRecord>& record : m_records) {
        if (record->id == id) {
            return record.get();
        }
    }
    return nullptr;
}

void Project::setModified(bool value)
{
    m_modified = value;
    emit modifiedStatusChanged();
}

void Project::cancelProcessAllTestRecords()
{
    {
        QMutexLocker lock(&runningMutex);
        running = false;
    }
    QMutexLocker lock(&m_arrivalMutex);
    ++m_cancels;
    frameArrived.wakeAll();
}

void Project::onEvent(const quorva::com::client::UpdateEvent& event)
{
    using quorva::com::client::UpdateEvent;
    switch (event.kind) {
    case UpdateEvent::NewData: {
        // The receive thread holds the client's dataLock here: only the arrival lock, which no
        // one holds while waiting for dataLock or sending.
        QMutexLocker lock(&m_arrivalMutex);
        ++m_arrivals;
        frameArrived.wakeAll();
        break;
    }
    case UpdateEvent::ConnectionChanged: {
        QMutexLocker lock(&m_arrivalMutex);
        ++m_connectionChanges;
        frameArrived.wakeAll();
        break;
    }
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
    // Never an archive that silently lacks an image the project holds: an image that has no
    // picture is refused now, while the save can still go on without its record.
    const std::string entry = name.toStdString();
    const auto unstorable = [entry] {
        return kelm::zip::Exception("The image of '" + entry + "' cannot be stored as PNG.");
    };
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
            if (picture.isNull() || !picture.save(&buffer, "PNG") || bytes.isEmpty()) {
                throw unstorable();
            }
            write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        },
        kelm::zip::Zip::Compression::Store);
}

void Project::load(const QFileInfo& file)
{
    ProgressScope scope(*this);
    progress(SignalManager::ShowProgress);
    progress(SignalManager::SetProgress, 0);
    progress(SignalManager::SetText, tr("Opening ZIP container..."));
    std::unique_ptr<kelm::zip::Unzip> archive;
    try {
        archive = std::make_unique<kelm::zip::Unzip>(localName(file.absoluteFilePath()));
    } catch (const kelm::zip::Exception& e) {
        throw ProjectException(
            tr("The ZIP container could not be opened:\n%1").arg(latin1(e.what())));
    }

    progress(SignalManager::SetProgress, 5);
    progress(SignalManager::SetText, tr("Opening XML document..."));
    progress(SignalManager::SetProgress, 10);
    progress(SignalManager::SetText, tr("Reading XML document..."));
    ProjectContents contents = ProjectReader::readDocument(*archive);

    progress(SignalManager::SetProgress, 15);
    progress(SignalManager::SetText, tr("Reading test records.."));
    const double share =
        contents.records.empty() ? 0.0 : 85.0 / static_cast<double>(contents.records.size());
    const QString warningTitle = tr("Warning - Opening project");
    // Every part that could not be read is told once, after the load.
    QStringList lostParts = contents.lostParts;
    ProjectReader::readRecordImages(
        *archive, contents,
        [&](const TestRecord& record) {
            progress(SignalManager::AddProgress, share);
            progress(SignalManager::SetText, tr("Loading test record '%1'...").arg(record.name()));
        },
        [&](const QString& text) { lostParts << text; });

    QString password = contents.cameraPasswordText;
    if (password.startsWith(ProtectedPrefix)) {
        try {
            const auto decoded =
                QByteArray::fromBase64Encoding(password.mid(ProtectedPrefix.size()).toLatin1(),
                                               QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                throw kelm::core::Exception("The protected text is damaged.");
            }
            password = kelm::qt::decryptString(*decoded, PasswordPurpose);
        } catch (const kelm::core::Exception& e) {
            password = CameraSettings::defaultPassword();
            quorva::gui::prompter().warning(
                activeWindow(), warningTitle,
                tr("The camera password of the project could not be read: %1\nThe default "
                   "password is used instead.")
                    .arg(latin1(e.what())));
        }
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
    clearRecords();
    m_records = std::move(contents.records);
    name = contents.name;
    cameraSettings.name = contents.cameraName;
    cameraSettings.address = contents.cameraAddress;
    cameraSettings.login = contents.cameraLogin;
    cameraSettings.password = password;
    m_file = file;

    progress(SignalManager::SetText, tr("Building project tree view..."));
    emit testRecordsRebuilt();
    scope.finish();
    // A project that lost parts differs from its file: a save must not drop them unnoticed.
    setModified(!lostParts.isEmpty());
    if (!lostParts.isEmpty()) {
        quorva::gui::prompter().warning(activeWindow(), warningTitle, lostPartsText(lostParts));
    }
}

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

QByteArray Project::buildDocument(QStringList& unstorable)
{
    ser::XmlWriter writer;
    writer.beginElement("TirselProject");
    writer.writeString("Name", storedText(name, unstorable));
    writer.beginElement("CameraSettings");
    writer.writeString("Name", storedText(cameraSettings.name, unstorable));
    writer.writeString("IP-Address", storedText(cameraSettings.address, unstorable));
    writer.writeString("Login", storedText(cameraSettings.login, unstorable));
    const QByteArray protectedPassword =
        kelm::qt::encryptString(cameraSettings.password, PasswordPurpose);
    writer.writeString("Password",
                       (ProtectedPrefix + QString::fromLatin1(protectedPassword.toBase64()))
                           .toLatin1()
                           .toStdString());
    writer.endElement();
    writer.beginElement("Client");
    client.writeConfiguration(writer);
    writer.endElement();
    writer.writeInt32("TestRecordsCount", static_cast<std::int32_t>(m_records.size()));
    for (const std::unique_ptr<TestRecord>& record : m_records) {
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
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void Project::writeArchive(const QString& path, const QByteArray& document, QStringList& failed)
{
    const QFileInfo target(path);
    progress(SignalManager::SetProgress, 15);
    progress(SignalManager::SetText, tr("Creating ZIP container..."));
    // The archive goes to a temporary file in the target folder that is renamed over the target
    // once complete, so the old file stays whole until the new one is; what killed saves of the
    // same file left beside it goes first. The record images are made one at a time while the
    // archive is written.
    bool created = false;
    try {
        ser::AtomicFile::saveThroughDescriptor(localName(target.absoluteFilePath()), [&](int fd) {
            kelm::zip::Zip archive;
            created = true;
            progress(SignalManager::SetProgress, 20);
            progress(SignalManager::SetText, tr("Adding XML document..."));
            try {
                archive.add("config.xml",
                            kelm::core::memory::ByteArrayConst::fromRawData(
                                document.constData(), static_cast<std::size_t>(document.size())));
            } catch (const kelm::zip::Exception& e) {
                throw ProjectException(tr("The XML configuration document could not be saved: %1")
                                           .arg(latin1(e.what())));
            }
            addRecordImages(archive, failed);
            archive.closeInto(fd);
            progress(SignalManager::SetProgress, 95);
            progress(SignalManager::SetText, tr("Moving project file..."));
        });
    } catch (const ProjectException&) {
        throw;
    } catch (const std::exception& e) {
        throw ProjectException((created ? tr("The ZIP container could not be written:\n%1")
                                        : tr("The ZIP container could not be created:\n%1"))
                                   .arg(latin1(e.what())));
    }
}

void Project::addRecordImages(kelm::zip::Zip& archive, QStringList& failed)
{
    const double share = m_records.empty() ? 0.0 : 75.0 / static_cast<double>(m_records.size());
    for (const std::unique_ptr<TestRecord>& record : m_records) {
        // Told when the record's first image is made, or now when it has none.
        const QString recordName = record->name();
        const auto started = [this, share, recordName] {
            progress(SignalManager::AddProgress, share);
            progress(SignalManager::SetText, tr("Adding test record '%1'...").arg(recordName));
        };
        const QString id = QString::number(record->id);
        std::vector<std::pair<std::shared_ptr<const quorva::image::Image>, QString>> images;
        if (record->image()) {
            images.emplace_back(record->image(), QStringLiteral("img/%1.png").arg(id));
        }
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

void Project::save()
{
    save(m_file);
}

void Project::save(const QFileInfo& file)
{
    if (file.fileName().isEmpty()) {
        throw ProjectException(tr("File name is empty."));
    }
    ProgressScope scope(*this);
    progress(SignalManager::ShowProgress);
    progress(SignalManager::SetProgress, 0);
    progress(SignalManager::SetText, tr("Saving project..."));

    progress(SignalManager::SetProgress, 10);
    progress(SignalManager::SetText, tr("Creating XML document.."));
    QStringList unstorable;
    QByteArray document;
    try {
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
    writeArchive(file.absoluteFilePath(), document, failed);
    m_file = file;

    progress(SignalManager::SetProgress, 100);
    progress(SignalManager::SetText, tr("Saving finished."));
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
    scope.finish();
    // The file does not hold everything the project does: it stays modified.
    setModified(!failed.isEmpty() || !unstorable.isEmpty());
}

namespace {

bool sameImage(const quorva::image::Image& a, const quorva::image::Image& b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.channels() != b.channels() ||
        a.format() != b.format() || a.colourSpace() != b.colourSpace() ||
        a.sizeInBytes() != b.sizeInBytes()) {
        return false;
    }
    const std::int32_t bytes = a.sizeInBytes();
    return bytes == 0 || (a.data() != nullptr && b.data() != nullptr &&
                          std::memcmp(a.data(), b.data(), static_cast<std::size_t>(bytes)) == 0);
}

bool onGuiThread(const QObject& object)
{
    return QThread::currentThread() == object.thread();
}

// The wait cursor while an analysis on the GUI thread runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

Project::RunItem Project::runItem(const TestRecord& record) const
{
    RunItem item;
    item.id = record.id;
    item.name = record.name();
    item.image = record.image();
    item.hasResult = record.hasData(Result);
    return item;
}

// How an analysis meets the server's answer without a lock shared with the receive thread:
// the receive thread notifies while it holds the client's dataLock, so onEvent takes only
// m_arrivalMutex, counts and wakes frameArrived. The analysis reads the counters under that
// mutex before it sends (so a notice between the send and the wait still counts), holds it only
// while it compares and waits, and takes the client's data after releasing it. The server
// answers each image with exactly one Stream, but a Stream that was on its way when an earlier
// analysis timed out can still arrive: the answer must carry the very image that was sent, and
// any other is passed over.
QString Project::skipReason(const RunItem& item) const
{
    if (!item.image || item.image->width() <= 0 || item.image->height() <= 0) {
        return tr("Test record '%1' has no image and is skipped.").arg(item.name);
    }
    const std::int32_t serverWidth = client.imageWidth.load();
    const std::int32_t serverHeight = client.imageHeight.load();
    if (item.image->width() != serverWidth || item.image->height() != serverHeight) {
        // The server ignores an image that is not of its camera's size: no answer would come.
        // One arg call: a "%1" in the record's name stays as it is.
        return tr("Test record '%1' is skipped: its image is %2x%3 pixels, the server takes "
                  "%4x%5.")
            .arg(item.name, QString::number(item.image->width()),
                 QString::number(item.image->height()), QString::number(serverWidth),
                 QString::number(serverHeight));
    }
    return QString();
}

bool Project::sendable(const RunItem& item)
{
    const QString reason = skipReason(item);
    if (!reason.isEmpty()) {
        showStatus(reason);
        return false;
    }
    return true;
}

void Project::showStatus(const QString& text)
{
    emit sendData(SignalManager::ShowProgress);
    emit sendData(SignalManager::SetText, text);
}

Project::Analysis Project::analyze(const RunItem& item, TestData& result)
{
    if (!sendable(item)) {
        return Analysis::Skipped;
    }
    std::shared_ptr<const quorva::image::Image> sent = item.image;
    if (sent->channels() == 3 && !(sent->format() == quorva::image::Image::FormatPlanar &&
                                   sent->colourSpace() == quorva::image::Image::ColourSpaceHsv)) {
        sent = tirsel::util::ImageConverter::toPlanarHsv(*sent);
    }

    QMutexLocker analysis(&analysisMutex);
    std::uint64_t arrivals = 0;
    std::uint64_t cancels = 0;
    {
        QMutexLocker lock(&m_arrivalMutex);
        arrivals = m_arrivals;
        cancels = m_cancels;
    }
    client.setCameraSource(sent);
    const Analysis outcome = awaitAnswer(*sent, arrivals, cancels, result);
    if (outcome == Analysis::TimedOut) {
        showStatus(tr("Lost connection to the server."));
    }
    return outcome;
}

Project::Analysis Project::awaitAnswer(const quorva::image::Image& sent, std::uint64_t seenArrivals,
                                       std::uint64_t seenCancels, TestData& result)
{
    QDeadlineTimer deadline(m_analysisTimeoutMillis.load());
    for (;;) {
        {
            QMutexLocker lock(&m_arrivalMutex);
            const std::uint64_t connectionChanges = m_connectionChanges;
            while (m_arrivals == seenArrivals && m_cancels == seenCancels &&
                   m_connectionChanges == connectionChanges &&
                   client.state() == quorva::com::client::Client::Connected) {
                if (!frameArrived.wait(&m_arrivalMutex, deadline)) {
                    break;
                }
            }
            if (m_cancels != seenCancels) {
                return Analysis::Cancelled;
            }
            if (m_arrivals == seenArrivals) {
                // Time out, or the connection ended: no answer will come.
                return Analysis::TimedOut;
            }
            seenArrivals = m_arrivals;
        }
        quorva::com::client::FrameData data = client.frameData();
        if ((data.streamingMask & 0x0D) == 0x0D && sameImage(data.originalImage, sent)) {
            result.frame = std::make_shared<quorva::analysis::Frame>(data.frame);
            result.matchings = std::make_shared<quorva::database::Matchings>(data.matchings);
            result.image = std::make_shared<quorva::image::Image>(data.originalImage);
            return Analysis::Stored;
        }
        if (deadline.hasExpired()) {
            return Analysis::TimedOut;
        }
    }
}

void Project::clearResult(std::uint32_t id)
{
    if (TestRecord* record = findTestRecord(id)) {
        record->result.clear();
        emit testDataRemoved(record, Result);
    }
}

void Project::storeResult(std::uint32_t id, const TestData& result)
{
    if (TestRecord* record = findTestRecord(id)) {
        record->setAnalysisData(Result, result.matchings, result.frame);
        record->setImageData(Result, result.image);
        emit testDataAdded(record, Result);
        emit modified(true);
    }
}

bool Project::analyzeTestRecord(TestRecord* record)
{
    if (record == nullptr) {
        return false;
    }
    const RunItem item = runItem(*record);
    if (!sendable(item)) {
        return false; // the record keeps its result
    }
    if (!onGuiThread(*this)) {
        // Records belong to the GUI thread: they change there, in the order posted.
        QMetaObject::invokeMethod(
            this, [this, id = item.id] { clearResult(id); }, Qt::QueuedConnection);
        TestData result;
        if (analyze(item, result) != Analysis::Stored) {
            return false;
        }
        QMetaObject::invokeMethod(
            this, [this, id = item.id, result] { storeResult(id, result); }, Qt::QueuedConnection);
        return true;
    }

    clearResult(item.id);
    WaitCursor cursor;
    TestData result;
    Analysis outcome = Analysis::TimedOut;
    // The wait runs beside a local event loop: windows repaint and queued messages arrive, but
    // user input waits until the analysis has ended.
    QEventLoop loop;
    std::thread worker([&] {
        outcome = analyze(item, result);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (outcome != Analysis::Stored) {
        return false;
    }
    storeResult(item.id, result);
    return true;
}

void Project::processAllTestRecords(bool overwrite, QWidget* parent)
{
    if (client.state() != quorva::com::client::Client::Connected || m_runThread != nullptr) {
        return;
    }
    {
        QMutexLocker lock(&runningMutex);
        running = true;
    }
    m_runItems.clear();
    for (const std::unique_ptr<TestRecord>& record : m_records) {
        m_runItems.push_back(runItem(*record));
    }
    m_skipped.clear();
    m_runParent = parent;
    // A time-out text of an earlier analysis says nothing about this run.
    emit sendData(SignalManager::HideProgress);
    showProgressDialog(testRecordCount(), parent);
    client.setStreamingConfig(15);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_runThread = new AutoTestThread([this, overwrite] { processAll(overwrite); });
    connect(m_runThread, &QThread::finished, this, &Project::runFinished);
    m_runThread->start(QThread::InheritPriority);
}

void Project::runFinished()
{
    if (m_runThread == nullptr) {
        return;
    }
    m_runThread->wait();
    delete m_runThread;
    m_runThread = nullptr;
    m_runItems.clear();
    QApplication::restoreOverrideCursor();
    if (!m_skipped.isEmpty() && !m_stopping) {
        // The status bar shows only the last of them, and only until the next message.
        quorva::gui::prompter().warning(m_runParent ? m_runParent.data() : activeWindow(),
                                        tr("Test records skipped"),
                                        tr("These test records were not analysed:\n\n%1")
                                            .arg(m_skipped.join(QLatin1Char('\n'))));
    }
}

void Project::stopRun()
{
    if (m_runThread == nullptr) {
        return;
    }
    m_stopping = true;
    if (m_progressDialog) {
        m_progressDialog->close(); // its close cancels the run
    } else {
        cancelProcessAllTestRecords();
    }
    waitForRun();
    m_stopping = false;
}

void Project::waitForRun()
{
    if (m_runThread != nullptr) {
        m_runThread->wait();
    }
    QCoreApplication::sendPostedEvents(this);
    runFinished();
}

void Project::processAll(bool overwrite)
{
    const std::vector<RunItem> items = m_runItems;
    for (const RunItem& item : items) {
        {
            QMutexLocker lock(&runningMutex);
            if (!running) {
                break;
            }
        }
        emit processingRecord(item.name);
        if (!overwrite && item.hasResult) {
            continue;
        }
        const QString reason = skipReason(item);
        if (!reason.isEmpty()) {
            m_skipped << reason;
            showStatus(reason);
            continue; // the record keeps its result
        }
        TestData result;
        QMetaObject::invokeMethod(
            this, [this, id = item.id] { clearResult(id); }, Qt::QueuedConnection);
        const Analysis outcome = analyze(item, result);
        if (outcome == Analysis::Stored) {
            QMetaObject::invokeMethod(
                this, [this, id = item.id, result] { storeResult(id, result); },
                Qt::QueuedConnection);
        } else if (outcome != Analysis::Skipped) {
            break;
        }
    }
    emit finishedProcessAllRecords();
}

void Project::showProgressDialog(int recordCount, QWidget* parent)
{
    using tirsel::windows::project::autotesting::ProgressDialog;
    auto* dialog = new ProgressDialog(recordCount, parent);
    connect(this, &Project::processingRecord, dialog, &ProgressDialog::nextRecord,
            Qt::QueuedConnection);
    connect(this, &Project::finishedProcessAllRecords, dialog, &ProgressDialog::close,
            Qt::QueuedConnection);
    connect(dialog, &ProgressDialog::cancelled, this, &Project::cancelProcessAllTestRecords);
    m_progressDialog = dialog;
    dialog->show();
}

} // namespace tirsel::project
