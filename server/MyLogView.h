#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <mutex>

namespace quorva::com::server {

// The server program's only window: the console echo of the server's loggers. The document keeps
// at least the newest MaxLines lines, of at most MaxLineLength characters each, and drops the
// oldest TrimLines at a time once it holds more than MaxLines + TrimLines, so it stays bounded in
// size whatever is logged. Closing it while the server runs stops the server first and quits the
// application a second later; otherwise the window closes at once.
//
// Lines are gathered from any thread and reach the document in batches, at most once per
// FlushIntervalMillis and in one edit each: laying out and painting the view once per echoed line
// would cost the server more than its own work. Trimming in steps keeps that cost low as well:
// each trim repaints the whole view.
class MyLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int MaxLines = 10000;
    static constexpr int TrimLines = MaxLines / 10;
    static constexpr int MaxLineLength = 1024;
    static constexpr int FlushIntervalMillis = 500;

    // isRunning and stop reach the camera server; tests pass their own.
    MyLogView(std::function<bool()> isRunning, std::function<void()> stop,
              QWidget* parent = nullptr);

    // Queues one line, a longer one cut with a mark, for the next batch; safe to call from any
    // thread. Lines keep the order of the calls.
    void appendLineFromAnyThread(const QString& line);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // GUI thread: starts the timer of the next batch, at once when the last one is long enough
    // ago.
    void scheduleFlush();
    // GUI thread: appends every queued line.
    void flushLines();

    std::function<bool()> m_isRunning;
    std::function<void()> m_stop;

    std::mutex m_pendingMutex; // the two below
    QStringList m_pending;
    bool m_flushScheduled = false;

    QTimer m_flushTimer;
    QElapsedTimer m_sinceFlush;
};

} // namespace quorva::com::server
