#include "server/MyLogView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace quorva::com::server {

MyLogView::MyLogView(std::function<bool()> isRunning, std::function<void()> stop, QWidget* parent)
    : QPlainTextEdit(parent), m_isRunning(std::move(isRunning)), m_stop(std::move(stop))
{
    setReadOnly(true);
    setMaximumBlockCount(MaxLines);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void MyLogView::appendLineFromAnyThread(const QString& line)
{
    QString shown = line;
    if (shown.size() > MaxLineLength) {
        shown = line.left(MaxLineLength) + QString("... (cut, %1 characters)").arg(line.size());
    }
    QMetaObject::invokeMethod(
        this, [this, shown] { appendPlainText(shown); }, Qt::QueuedConnection);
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
