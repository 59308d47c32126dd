#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "configclient/recorder/FrameRecord.h"
#include "configclient/recorder/RecordFile.h"
#include "configclient/recorder/RecordOverlayWidget.h"
#include "vision/util/Listener.h"

namespace dolvane {
class DolvaneConfig;
}

namespace dolvane::recorder {

// Keeps the frames the camera server streamed while recording is on: one record per new frame
// whose objects do not lie where the last record's lie, at most the configured number, oldest
// first. Records can be replayed into the protocol client (every view then shows them), saved
// to a record file and loaded from one.
//
// Threads: new frames are recorded on the client's receive thread inside the client's data
// lock; start and stop also run on the connecting or disconnecting thread (auto-recording); the
// rest runs on the GUI thread. The list is guarded by the recorder's own lock, always taken
// after the client's data lock and never held across a call into the client or a signal.
// Records are shared, so one dropped from the list stays valid in a queued signal.
class FrameRecorder : public QObject,
                      private quorva::util::Listener<quorva::com::client::UpdateEvent> {
    Q_OBJECT

public:
    // Two objects lie at the same place when their squared distance (Q14), shifted right by
    // 14, is below this.
    static constexpr std::int32_t DuplicateThreshold = 2;

    // Registers as a listener of the client; the recording settings are read from config now
    // and again at each of its updated().
    FrameRecorder(quorva::com::client::Client& client, DolvaneConfig& config);
    ~FrameRecorder() override;

    // Asks the server for all four stream parts and records from the next frame on; the
    // streaming selection in use is remembered and asked for again by stop(). Nothing when
    // already recording.
    void start();
    void stop();
    // Deletes every record, then emits cleared().
    void clear();

    bool isRecording() const { return m_recording.load(); }
    std::int32_t savedStreamingMask() const { return m_savedStreamingMask.load(); }
    void setSavedStreamingMask(std::int32_t mask) { m_savedStreamingMask.store(mask); }

    // For the views: asks the server for the stream parts in mask, or, while recording, stores
    // mask as the selection to ask for when recording stops.
    void requestStreaming(std::int32_t mask);
    // The views' recording sink: while recording, stores mask as the selection to ask for when
    // recording stops and returns true; otherwise returns false and leaves the sending to them.
    bool keepWhileRecording(std::int32_t mask);

    // A snapshot of the list, oldest first.
    std::vector<FrameRecordPtr> records() const;
    int recordCount() const;
    // Whether the list holds this record.
    bool holds(const FrameRecordPtr& record) const;
    // The record last shown (null at first).
    FrameRecordPtr selected() const { return m_selected; }

    // Shows the record in every view: the overlay appears (when a main window is set) and the
    // client gets the record's parts as its current frame. Nothing for a record the list no
    // longer holds. GUI thread.
    void showRecord(const FrameRecordPtr& record);
    // Back to the live frames: the overlay fades out (when there is one) and the next live
    // Stream reaches the views again; emits returnedToLive(). GUI thread.
    void returnToLive();

    // Writes all records (a snapshot of the list) to a record file. Throws
    // FrameRecorderException and leaves an existing file as it was.
    void saveRecords(const QString& fileName, const RecordFile::Progress& progress = {});
    // Append adds the file's records after those held; Replace reads the whole file first and
    // then clears the list (cleared()) before adding them.
    enum class LoadMode { Append, Replace };
    // Adds the records of a record file, emitting recordAdded for each; they get the time of
    // loading and fresh ids. False when cancelled; throws FrameRecorderException. Either way
    // nothing has changed then.
    bool loadRecords(const QString& fileName, const RecordFile::Progress& progress = {},
                     LoadMode mode = LoadMode::Append, const RecordFile::Cancelled& cancelled = {});

    // The main window over whose central area the overlay is shown; without one, records are
    // replayed without an overlay.
    void setOverlayHost(QMainWindow* host) { m_overlayHost = host; }
    RecordOverlayWidget* overlay() const { return m_overlay.data(); }

    // Whether current shows the same objects at the same places as last (counts equal, every
    // object of current pairs with its own object of last).
    static bool sameFrame(const quorva::analysis::Frame& current,
                          const quorva::analysis::Frame& last);
    // The stored maximum number of records as used: 1..1000.
    static int clampedMaximum(int stored);

signals:
    void started();
    void stopped();
    void recordAdded(dolvane::recorder::FrameRecordPtr record);
    void firstRecordDeleted();
    void cleared();
    void selectedRecord(dolvane::recorder::FrameRecordPtr record);
    // The user went back to the live frames (overlay's return button or returnToLive).
    void returnedToLive();

public slots:
    // Shows the record with that index; an index outside the list does nothing.
    void selectRecord(int index);

private:
    void onEvent(const quorva::com::client::UpdateEvent& event) override;
    void addRecord();
    void readSettings();
    // Under m_mutex: id unique in the list.
    QString uniqueId(const QDateTime& time) const;
    FrameRecordPtr append(FrameRecordData data, int& removed);

    quorva::com::client::Client& m_client;
    QPointer<DolvaneConfig> m_config;
    FrameRecordPtr m_selected;
    std::atomic<bool> m_recording{false};
    std::atomic<std::int32_t> m_savedStreamingMask{0};
    std::atomic<bool> m_autoRecording{false};
    std::atomic<int> m_maxRecords{200};
    // Serialises start, stop and requestStreaming.
    std::mutex m_stateMutex;
    mutable std::mutex m_mutex;
    std::vector<FrameRecordPtr> m_records;
    QSet<QString> m_ids;
    QPointer<QMainWindow> m_overlayHost;
    QPointer<RecordOverlayWidget> m_overlay;
};

} // namespace dolvane::recorder
