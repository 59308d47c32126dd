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
    QMetaObject::invokeMethod(
        this, [this, line] { appendPlainText(line); }, Qt::QueuedConnection);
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
