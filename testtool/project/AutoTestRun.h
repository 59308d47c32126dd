#pragma once

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "testtool/tasks/core/TestRecord.h"
#include "vision/image/Image.h"

class QWidget;

namespace tirsel::project {

class AutoTestThread;
class Project;

// Analyses the records of a project through its connected server: one record (on the GUI
// thread, or on the thread of a run), or an automatic run over every record on a thread of its
// own with its progress dialog. An analysis sends the record's image as the camera's image
// source and waits for the server's answer; records are only touched on the GUI thread, which
// gets the results by queued calls. Uses the project's client, its running flag and locks and
// its signals; the project forwards the run's members and the client's frame notices here.
class AutoTestRun {
public:
    using TestRecord = tirsel::tasks::core::TestRecord;

    // How long an analysis waits for the server's answer, in milliseconds.
    static constexpr int DefaultTimeoutMillis = 15000;

    // How one analysis ended.
    enum class Analysis {
        Stored,    // the server's answer became the record's result
        Cancelled, // the run was cancelled while waiting
        TimedOut,  // no answer in time, or the connection ended ("Lost connection...")
        Skipped    // nothing sent: no image, or not of the server's image size
    };

    explicit AutoTestRun(Project& project);
    ~AutoTestRun();
    AutoTestRun(const AutoTestRun&) = delete;
    AutoTestRun& operator=(const AutoTestRun&) = delete;

    void setTimeout(int millis) { m_timeoutMillis.store(millis); }
    int timeout() const { return m_timeoutMillis.load(); }

    // Sends the record's image and keeps the server's answer as its result; true when a result
    // was stored. On the GUI thread it keeps repainting (no user input) while it waits and
    // stores the result before it returns; on another thread the record is cleared and the
    // result stored by queued calls on the GUI thread.
    bool analyzeTestRecord(TestRecord* record);
    // Starts a run over every record (overwrite: also those with a complete result) with the
    // progress dialog on parent; nothing when the client is not connected or a run is active.
    // GUI thread.
    void start(bool overwrite, QWidget* parent);
    // The run's body: the records taken when the run was started, in order, until one times out
    // or the run is cancelled. Records without a usable image are skipped with a message.
    void processAll(bool overwrite);
    // Clears the running flag and wakes an analysis that waits.
    void cancel();
    // The run's progress dialog, closed by stop().
    void setProgressDialog(QWidget* dialog);
    // Closes the run's dialog (which cancels it) and waits for its thread. Nothing without a run.
    void stop();
    bool isActive() const { return m_thread != nullptr; }
    // Blocks until the run's thread has ended and delivers what it posted.
    void wait();
    // Cancels a run that is still going and waits for its thread, without the end-of-run box
    // (the project goes).
    void end();
    QStringList skippedRecords() const { return m_skipped; }

    // The client's notices, on its receive thread: new frame data, a connection change.
    void frameDataArrived();
    void connectionChanged();

private:
    // What a run needs of a record, taken on the GUI thread when the run starts.
    struct Item {
        std::uint32_t id = TestRecord::NoId;
        QString name;
        std::shared_ptr<const quorva::image::Image> image;
        bool hasResult = false;
    };
    static Item itemOf(const TestRecord& record);
    // Why the server cannot take a record's image (none, or not of the server's size from its
    // hello), as the status bar tells it; empty when it can.
    QString skipReason(const Item& item) const;
    // False, with the reason in the status bar, for a record whose image the server cannot take.
    bool sendable(const Item& item);
    // A text in the status bar, shown (not only set) so that it is seen.
    void showStatus(const QString& text);
    Analysis analyze(const Item& item, tirsel::tasks::core::TestData& result);
    // Waits for the server's answer to `sent`; see AutoTestRun.cpp for how notices are counted.
    Analysis awaitAnswer(const quorva::image::Image& sent, std::uint64_t seenArrivals,
                         std::uint64_t seenCancels, tirsel::tasks::core::TestData& result);
    // GUI thread: the record of that id (if it still exists) loses or gets its result.
    void clearResult(std::uint32_t id);
    void storeResult(std::uint32_t id, const tirsel::tasks::core::TestData& result);
    void postClearResult(std::uint32_t id);
    void postStoreResult(std::uint32_t id, const tirsel::tasks::core::TestData& result);
    void finished();

    Project& m_project;
    std::atomic<int> m_timeoutMillis{DefaultTimeoutMillis};
    // Counters of new-frame notices, connection changes and cancels, guarded by m_arrivalMutex
    // alone; the project's frameArrived is signalled with it.
    QMutex m_arrivalMutex;
    std::uint64_t m_arrivals = 0;
    std::uint64_t m_connectionChanges = 0;
    std::uint64_t m_cancels = 0;
    std::vector<Item> m_items;
    std::unique_ptr<AutoTestThread> m_thread;
    // Written by the run's thread, read on the GUI thread once it has ended.
    QStringList m_skipped;
    QPointer<QWidget> m_progressDialog;
    QPointer<QWidget> m_parent;
    bool m_stopping = false;
};

} // namespace tirsel::project
