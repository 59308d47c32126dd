/*
 * Turns the client's new-data notices into an in-memory list of records and plays a held record
 * back through the same client. onEvent feeds addRecord, which skips repeats and lets append store
 * the copy and trim the list; the GUI enters through showRecord, returnToLive and the file
 * methods. start and stop exchange the streaming mask under m_stateMutex, while m_mutex guards
 * m_records and m_ids, which must change together. The recorder's own locks are released before a
 * signal is emitted, because a slot may call a method that locks again.
 */
#include "configclient/recorder/FrameRecorder.h"

#include <QMainWindow>
#include <algorithm>

#include "configclient/DolvaneConfig.h"
#include "configclient/recorder/ROWCloseButton.h"
#include "configclient/recorder/RecordOverlayWidget.h"
#include "vision/concurrent/Lock.h"
#include "vision/util/FixedPoint.h"

namespace dolvane::recorder {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

namespace {

constexpr std::int32_t AllStreamParts = 15;

} // namespace

FrameRecorder::FrameRecorder(Client& client, DolvaneConfig& config)
    : m_client(client), m_config(&config)
{
    // Queued connections need the type registered: recordAdded is emitted on the receive thread
    // and has to be copied over to the GUI thread.
    qRegisterMetaType<FrameRecordPtr>();
    readSettings();
    connect(&config, &DolvaneConfig::updated, this, &FrameRecorder::readSettings);
    m_client.addListener(this);
}

FrameRecorder::~FrameRecorder()
{
    // Leaves the client's listeners before anything is torn down; a later notice would reach a
    // half-destroyed object.
    m_client.removeListenerAndWait(this);
    stop();
    clear();
    // The QPointer is null when the overlay was already destroyed elsewhere, and deleting null
    // does nothing.
    delete m_overlay.data();
}

void FrameRecorder::readSettings()
{
    if (m_config) {
        m_autoRecording.store(m_config->autoRecording);
        // Atomics, because the receive thread reads them. A lowered maximum trims nothing here;
        // the next append does.
        m_maxRecords.store(clampedMaximum(m_config->maxFrameRecords));
    }
}

int FrameRecorder::clampedMaximum(int stored)
{
    // A negative value must not get through: append casts the limit to size_t, where it would
    // become huge.
    return std::clamp(stored, DolvaneConfig::MinFrameRecords, DolvaneConfig::MaxFrameRecords);
}

void FrameRecorder::start()
{
    std::int32_t current = 0;
    {
        quorva::concurrent::Lock data(m_client.dataLock);
        current = m_client.streamingMask;
    }
    {
        const std::lock_guard<std::mutex> state(m_stateMutex);
        // A second start must not save the mask again: by then it is the recorder's own full
        // selection, and stop would restore that instead of the views' choice.
        if (m_recording.load()) {
            return;
        }
        m_savedStreamingMask.store(current);
        m_recording.store(true);
    }
    m_client.setStreamingConfig(AllStreamParts);
    emit started();
}

void FrameRecorder::stop()
{
    std::int32_t mask = 0;
    {
        const std::lock_guard<std::mutex> state(m_stateMutex);
        if (!m_recording.load()) {
            return;
        }
        // The flag falls and the mask is read under one lock, so a mask stored by requestStreaming
        // is either picked up here or, coming later, sent directly.
        m_recording.store(false);
        mask = m_savedStreamingMask.load();
    }
    m_client.setStreamingConfig(mask);
    emit stopped();
}

void FrameRecorder::requestStreaming(std::int32_t mask)
{
    {
        const std::lock_guard<std::mutex> state(m_stateMutex);
        if (m_recording.load()) {
            m_savedStreamingMask.store(mask);
            return;
        }
    }
    m_client.setStreamingConfig(mask);
}

bool FrameRecorder::keepWhileRecording(std::int32_t mask)
{
    const std::lock_guard<std::mutex> state(m_stateMutex);
    if (!m_recording.load()) {
        return false;
    }
    m_savedStreamingMask.store(mask);
    return true;
}

void FrameRecorder::clear()
{
    std::vector<FrameRecordPtr> dropped;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out so that the records, with their images, are destroyed after the lock is
        // released and do not hold up the receive thread.
        dropped.swap(m_records);
        m_ids.clear();
    }
    // Records die here unless a queued signal or the window still holds them.
    dropped.clear();
    emit cleared();
}

std::vector<FrameRecordPtr> FrameRecorder::records() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

int FrameRecorder::recordCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_records.size());
}

bool FrameRecorder::holds(const FrameRecordPtr& record) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return record && std::find(m_records.begin(), m_records.end(), record) != m_records.end();
}

QString FrameRecorder::uniqueId(const QDateTime& time) const
{
    // Two records in one millisecond, or loaded records next to recorded ones, would otherwise
    // share an id and so their entries in a record file.
    const QString base = FrameRecord::idOf(time);
    if (!m_ids.contains(base)) {
        return base;
    }
    // Tries base-1, base-2 and so on until one is free. The caller must hold m_mutex until the id
    // is inserted, or two records could get the same one.
    for (int n = 1;; ++n) {
        const QString candidate = base + QLatin1Char('-') + QString::number(n);
        if (!m_ids.contains(candidate)) {
            return candidate;
        }
    }
}

FrameRecordPtr FrameRecorder::append(FrameRecordData data, int& removed)
{
    const QDateTime now = QDateTime::currentDateTime();
    const std::lock_guard<std::mutex> lock(m_mutex);
    const QString id = uniqueId(now);
    auto record = std::make_shared<const FrameRecord>(std::move(data), now, id);
    m_records.push_back(record);
    m_ids.insert(id);
    const std::size_t maximum = static_cast<std::size_t>(m_maxRecords.load());
    removed = 0;
    // A loop, since loadRecords adds without trimming: with a maximum of 200 and 250 records held,
    // the next append makes 251 and drops the 51 oldest.
    while (m_records.size() > maximum) {
        m_ids.remove(m_records.front()->id());
        m_records.erase(m_records.begin());
        ++removed;
    }
    return record;
}

void FrameRecorder::addRecord()
{
    // The notifier holds the client's data lock.
    if ((m_client.streamingMask & AllStreamParts) == 0) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Only the newest record is compared, so objects that move away and come back are recorded
        // again.
        if (!m_records.empty() && sameFrame(m_client.frame, m_records.back()->frame())) {
            return;
        }
    }
    // Copied while the notifier still holds the data lock, so the four parts belong together, but
    // outside m_mutex, so readers of the list need not wait for the image copies.
    FrameRecordData data{m_client.originalImage, m_client.binarizedImage, m_client.frame,
                         m_client.matchings};
    int removed = 0;
    const FrameRecordPtr record = append(std::move(data), removed);
    emit recordAdded(record);
    // One signal per dropped record, after the addition, lets a listener that mirrors the list
    // remove from its front.
    for (int i = 0; i < removed; ++i) {
        emit firstRecordDeleted();
    }
}

// Pairs objects greedily by position alone; images and other object data play no part. Two frames
// without objects count as the same, so a run of empty frames gives one record.
bool FrameRecorder::sameFrame(const quorva::analysis::Frame& current,
                              const quorva::analysis::Frame& last)
{
    if (current.ObjectCount != last.ObjectCount) {
        return false;
    }
    // The count is bounded before it indexes the fixed-size object arrays.
    const int n = std::clamp<int>(current.ObjectCount, 0, quorva::analysis::MaxObjects);
    std::array<bool, quorva::analysis::MaxObjects> used{};
    int matches = 0;
    for (int i = 0; i < n; ++i) {
        const auto p = current.Objects[static_cast<std::size_t>(i)].Polygon.Position;
        for (int j = 0; j < n; ++j) {
            if (used[static_cast<std::size_t>(j)]) {
                continue;
            }
            const auto q = last.Objects[static_cast<std::size_t>(j)].Polygon.Position;
            // Widened: coordinates at opposite corners of the image would overflow 32 bits.
            const std::int64_t dx = std::int64_t{quorva::util::pointX(p)} - quorva::util::pointX(q);
            const std::int64_t dy = std::int64_t{quorva::util::pointY(p)} - quorva::util::pointY(q);
            // The sum must stay below 2 << 14 = 32768 in squared raw units: an offset of 181 along
            // one axis (32761) still matches, 182 (33124) does not.
            if (((dx * dx + dy * dy) >> 14) < DuplicateThreshold) {
                used[static_cast<std::size_t>(j)] = true;
                ++matches;
                break;
            }
        }
    }
    return matches == n;
}

void FrameRecorder::onEvent(const UpdateEvent& event)
{
    if (event.kind == UpdateEvent::NewData) {
        if (m_recording.load()) {
            addRecord();
        }
    } else if (event.kind == UpdateEvent::ConnectionChanged && m_autoRecording.load()) {
        // start and stop return early when there is nothing to change, so repeated notices do no
        // harm. With auto-recording on, leaving the connected state also ends a recording started
        // by hand.
        if (m_client.state() == Client::Connected) {
            start();
        } else {
            stop();
        }
    }
}

void FrameRecorder::selectRecord(int index)
{
    FrameRecordPtr record;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (index < 0 || static_cast<std::size_t>(index) >= m_records.size()) {
            return;
        }
        // Copied out so the lock is free again before showRecord, whose call to holds takes the
        // same non-recursive mutex.
        record = m_records[static_cast<std::size_t>(index)];
    }
    showRecord(record);
}

void FrameRecorder::showRecord(const FrameRecordPtr& record)
{
    if (!holds(record)) {
        return;
    }
    if (!m_overlay && m_overlayHost) {
        m_overlay = new RecordOverlayWidget(*this, m_client, m_overlayHost);
        // The button is wired straight to the signal, so a click emits returnedToLive without
        // passing through returnToLive.
        connect(m_overlay->returnButton(), &ROWCloseButton::clicked, this,
                &FrameRecorder::returnedToLive);
    } else if (m_overlay && m_overlay->state() == RecordOverlayWidget::FadingOut) {
        // An overlay on its way out would leave this record shown without its return button.
        m_overlay->fadeIn();
    }
    // Set before the signal, so a slot that asks selected() already gets this record.
    m_selected = record;
    emit selectedRecord(record);
    // No recorder lock here: the client notifies new data on this thread, which may record the
    // shown frame again.
    m_client.showRecordedFrame(record->originalImage(), record->binarizedImage(), record->frame(),
                               record->matchings());
}

void FrameRecorder::returnToLive()
{
    if (m_overlay) {
        m_overlay->onCloseTriggered();
    } else {
        // Without an overlay to close, the client's replay flag is cleared here directly.
        m_client.showingRecordedFrame.store(0);
    }
    emit returnedToLive();
}

void FrameRecorder::saveRecords(const QString& fileName, const RecordFile::Progress& progress)
{
    // Works on a snapshot, so recording can go on during a long save.
    RecordFile::save(fileName, records(), progress);
}

bool FrameRecorder::loadRecords(const QString& fileName, const RecordFile::Progress& progress,
                                LoadMode mode, const RecordFile::Cancelled& cancelled)
{
    std::optional<std::vector<FrameRecordData>> read =
        RecordFile::load(fileName, progress, cancelled);
    if (!read) {
        return false;
    }
    std::vector<FrameRecordData> loaded = std::move(*read);
    if (mode == LoadMode::Replace) {
        clear();
    }
    std::vector<FrameRecordPtr> added;
    added.reserve(loaded.size());
    {
        // One time serves the whole file, so three loaded records get the ids base, base-1 and
        // base-2 if none is taken.
        const QDateTime now = QDateTime::currentDateTime();
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (FrameRecordData& data : loaded) {
            const QString id = uniqueId(now);
            auto record = std::make_shared<const FrameRecord>(std::move(data), now, id);
            m_ids.insert(id);
            m_records.push_back(record);
            added.push_back(std::move(record));
        }
    }
    for (const FrameRecordPtr& record : added) {
        emit recordAdded(record);
    }
    return true;
}

} // namespace dolvane::recorder
