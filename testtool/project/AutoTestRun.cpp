#include "testtool/project/AutoTestRun.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>
#include <cstring>
#include <thread>

#include "client/gui/Prompter.h"
#include "testtool/project/AutoTestThread.h"
#include "testtool/project/Project.h"
#include "testtool/util/ImageConverter.h"

namespace tirsel::project {

using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestData;
using tirsel::util::SignalManager;

namespace {

QString tr(const char* text)
{
    return Project::tr(text);
}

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

AutoTestRun::AutoTestRun(Project& project) : m_project(project) {}

AutoTestRun::~AutoTestRun()
{
    end();
}

AutoTestRun::Item AutoTestRun::itemOf(const TestRecord& record)
{
    Item item;
    item.id = record.id;
    item.name = record.name();
    item.image = record.image();
    item.hasResult = record.hasData(Result);
    return item;
}

void AutoTestRun::frameDataArrived()
{
    // The receive thread holds the client's dataLock here: only the arrival lock, which no one
    // holds while waiting for dataLock or sending.
    QMutexLocker lock(&m_arrivalMutex);
    ++m_arrivals;
    m_project.frameArrived.wakeAll();
}

void AutoTestRun::connectionChanged()
{
    QMutexLocker lock(&m_arrivalMutex);
    ++m_connectionChanges;
    m_project.frameArrived.wakeAll();
}

void AutoTestRun::cancel()
{
    {
        QMutexLocker lock(&m_project.runningMutex);
        m_project.running = false;
    }
    QMutexLocker lock(&m_arrivalMutex);
    ++m_cancels;
    m_project.frameArrived.wakeAll();
}

// How an analysis meets the server's answer without a lock shared with the receive thread:
// the receive thread notifies while it holds the client's dataLock, so the notices take only
// m_arrivalMutex, count and wake frameArrived. The analysis reads the counters under that mutex
// before it sends (so a notice between the send and the wait still counts), holds it only while
// it compares and waits, and takes the client's data after releasing it. The server answers
// each image with exactly one Stream, but a Stream that was on its way when an earlier analysis
// timed out can still arrive: the answer must carry the very image that was sent, and any other
// is passed over.
QString AutoTestRun::skipReason(const Item& item) const
{
    if (!item.image || item.image->width() <= 0 || item.image->height() <= 0) {
        return tr("Test record '%1' has no image and is skipped.").arg(item.name);
    }
    const std::int32_t serverWidth = m_project.client.imageWidth.load();
    const std::int32_t serverHeight = m_project.client.imageHeight.load();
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

bool AutoTestRun::sendable(const Item& item)
{
    const QString reason = skipReason(item);
    if (!reason.isEmpty()) {
        showStatus(reason);
        return false;
    }
    return true;
}

void AutoTestRun::showStatus(const QString& text)
{
    emit m_project.sendData(SignalManager::ShowProgress);
    emit m_project.sendData(SignalManager::SetText, text);
}

AutoTestRun::Analysis AutoTestRun::analyze(const Item& item, TestData& result)
{
    if (!sendable(item)) {
        return Analysis::Skipped;
    }
    std::shared_ptr<const quorva::image::Image> sent = item.image;
    if (sent->channels() == 3 && !(sent->format() == quorva::image::Image::FormatPlanar &&
                                   sent->colourSpace() == quorva::image::Image::ColourSpaceHsv)) {
        sent = tirsel::util::ImageConverter::toPlanarHsv(*sent);
    }

    QMutexLocker analysis(&m_project.analysisMutex);
    std::uint64_t arrivals = 0;
    std::uint64_t cancels = 0;
    {
        QMutexLocker lock(&m_arrivalMutex);
        arrivals = m_arrivals;
        cancels = m_cancels;
    }
    m_project.client.setCameraSource(sent);
    const Analysis outcome = awaitAnswer(*sent, arrivals, cancels, result);
    if (outcome == Analysis::TimedOut) {
        showStatus(tr("Lost connection to the server."));
    }
    return outcome;
}

AutoTestRun::Analysis AutoTestRun::awaitAnswer(const quorva::image::Image& sent,
                                               std::uint64_t seenArrivals,
                                               std::uint64_t seenCancels, TestData& result)
{
    tirsel::client::Client& client = m_project.client;
    QDeadlineTimer deadline(m_timeoutMillis.load());
    for (;;) {
        {
            QMutexLocker lock(&m_arrivalMutex);
            const std::uint64_t connectionChanges = m_connectionChanges;
            while (m_arrivals == seenArrivals && m_cancels == seenCancels &&
                   m_connectionChanges == connectionChanges &&
                   client.state() == quorva::com::client::Client::Connected) {
                if (!m_project.frameArrived.wait(&m_arrivalMutex, deadline)) {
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

void AutoTestRun::clearResult(std::uint32_t id)
{
    if (TestRecord* record = m_project.findTestRecord(id)) {
        record->result.clear();
        emit m_project.testDataRemoved(record, Result);
    }
}

void AutoTestRun::storeResult(std::uint32_t id, const TestData& result)
{
    if (TestRecord* record = m_project.findTestRecord(id)) {
        record->setAnalysisData(Result, result.matchings, result.frame);
        record->setImageData(Result, result.image);
        emit m_project.testDataAdded(record, Result);
        emit m_project.modified(true);
    }
}

// Records belong to the GUI thread: they change there, in the order posted.
void AutoTestRun::postClearResult(std::uint32_t id)
{
    QMetaObject::invokeMethod(
        &m_project, [this, id] { clearResult(id); }, Qt::QueuedConnection);
}

void AutoTestRun::postStoreResult(std::uint32_t id, const TestData& result)
{
    QMetaObject::invokeMethod(
        &m_project, [this, id, result] { storeResult(id, result); }, Qt::QueuedConnection);
}

bool AutoTestRun::analyzeTestRecord(TestRecord* record)
{
    if (record == nullptr) {
        return false;
    }
    const Item item = itemOf(*record);
    if (!sendable(item)) {
        return false; // the record keeps its result
    }
    if (!onGuiThread(m_project)) {
        postClearResult(item.id);
        TestData result;
        if (analyze(item, result) != Analysis::Stored) {
            return false;
        }
        postStoreResult(item.id, result);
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

void AutoTestRun::start(bool overwrite, QWidget* parent)
{
    if (m_project.client.state() != quorva::com::client::Client::Connected || m_thread) {
        return;
    }
    {
        QMutexLocker lock(&m_project.runningMutex);
        m_project.running = true;
    }
    m_items.clear();
    for (const TestRecord* record : m_project.testRecords()) {
        m_items.push_back(itemOf(*record));
    }
    m_skipped.clear();
    m_parent = parent;
    // A time-out text of an earlier analysis says nothing about this run.
    emit m_project.sendData(SignalManager::HideProgress);
    m_project.showProgressDialog(m_project.testRecordCount(), parent);
    m_project.client.setStreamingConfig(15);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_thread = std::make_unique<AutoTestThread>([this, overwrite] { processAll(overwrite); });
    QObject::connect(m_thread.get(), &QThread::finished, &m_project, [this] { finished(); });
    m_thread->start(QThread::InheritPriority);
}

void AutoTestRun::processAll(bool overwrite)
{
    const std::vector<Item> items = m_items;
    for (const Item& item : items) {
        {
            QMutexLocker lock(&m_project.runningMutex);
            if (!m_project.running) {
                break;
            }
        }
        emit m_project.processingRecord(item.name);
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
        postClearResult(item.id);
        const Analysis outcome = analyze(item, result);
        if (outcome == Analysis::Stored) {
            postStoreResult(item.id, result);
        } else if (outcome != Analysis::Skipped) {
            break;
        }
    }
    emit m_project.finishedProcessAllRecords();
}

void AutoTestRun::finished()
{
    if (!m_thread) {
        return;
    }
    m_thread->wait();
    m_thread.reset();
    m_items.clear();
    QApplication::restoreOverrideCursor();
    if (!m_skipped.isEmpty() && !m_stopping) {
        // The status bar shows only the last of them, and only until the next message.
        quorva::gui::prompter().warning(m_parent ? m_parent.data() : QApplication::activeWindow(),
                                        tr("Test records skipped"),
                                        tr("These test records were not analysed:\n\n%1")
                                            .arg(m_skipped.join(QLatin1Char('\n'))));
    }
}

void AutoTestRun::setProgressDialog(QWidget* dialog)
{
    m_progressDialog = dialog;
}

void AutoTestRun::stop()
{
    if (!m_thread) {
        return;
    }
    m_stopping = true;
    if (m_progressDialog) {
        m_progressDialog->close(); // its close cancels the run
    } else {
        cancel();
    }
    wait();
    m_stopping = false;
}

void AutoTestRun::wait()
{
    if (m_thread) {
        m_thread->wait();
    }
    QCoreApplication::sendPostedEvents(&m_project);
    finished();
}

void AutoTestRun::end()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        m_thread.reset();
    }
}

} // namespace tirsel::project
