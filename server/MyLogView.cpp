#include "server/MyLogView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace quorva::com::server {

MyLogView::MyLogView(std::function<bool()> isRunning, std::function<void()> stop, QWidget* parent)
    : QPlainTextEdit(parent), m_isRunning(std::move(isRunning)), m_stop(std::move(stop))
{
    setReadOnly(true);
    // No block limit of the document's own (it would trim one line per append, each trim a
    // repaint of the whole view; flushLines trims in steps), and no undo history of every line.
    document()->setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &MyLogView::flushLines);
}

void MyLogView::appendLineFromAnyThread(const QString& line)
{
    QString shown = line;
    if (shown.size() > MaxLineLength) {
        shown = line.left(MaxLineLength) + QString("... (cut, %1 characters)").arg(line.size());
    }
    bool schedule = false;
    {
        std::lock_guard<std::mutex> guard(m_pendingMutex);
        m_pending.push_back(std::move(shown));
        // Lines older than the newest MaxLines need not be kept until the next batch.
        if (m_pending.size() > MaxLines) {
            m_pending.removeFirst();
        }
        schedule = !m_flushScheduled;
        m_flushScheduled = true;
    }
    if (schedule) {
        QMetaObject::invokeMethod(
            this, [this] { scheduleFlush(); }, Qt::QueuedConnection);
    }
}

void MyLogView::scheduleFlush()
{
    const qint64 since = m_sinceFlush.isValid() ? m_sinceFlush.elapsed() : FlushIntervalMillis;
    m_flushTimer.start(static_cast<int>(std::max<qint64>(0, FlushIntervalMillis - since)));
}

void MyLogView::flushLines()
{
    QStringList lines;
    {
        std::lock_guard<std::mutex> guard(m_pendingMutex);
        lines.swap(m_pending);
        m_flushScheduled = false;
    }
    m_sinceFlush.start();
    if (lines.isEmpty()) {
        return;
    }
    // One block per line.
    appendPlainText(lines.join(QChar('\n')));
    const int excess = document()->blockCount() - MaxLines;
    if (excess > TrimLines) {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
        cursor.removeSelectedText();
    }
}

void MyLogView::closeEvent(QCloseEvent* event)
{
    if (m_isRunning && m_isRunning()) {
        event->ignore();
        if (m_stop) {
            m_stop();
        }
        QTimer::singleShot(1000, QCoreApplication::instance(), &QCoreApplication::quit);
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

} // namespace quorva::com::server
