/*
 * Drives the overlay's life with one repeating timer and the value in m_state. Showing the widget
 * leads through showEvent to fadeIn, and each tick of timerEvent then moves the window opacity one
 * step until it reaches ShownOpacity. The return button leads to onCloseTriggered, which turns the
 * same timer towards zero, where the widget closes. Independently of the fade, updateRecordInfo
 * stores the texts that paintEvent draws, with m_textLock guarding both, and eventFilter keeps the
 * overlay in step with the main window.
 */
#include "configclient/recorder/RecordOverlayWidget.h"

#include <QFont>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

#include "configclient/recorder/FrameRecorder.h"
#include "configclient/recorder/ROWCloseButton.h"

namespace dolvane::recorder {

RecordOverlayWidget::RecordOverlayWidget(FrameRecorder& recorder,
                                         quorva::com::client::Client& client,
                                         QMainWindow* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_client(client), m_mainWindow(mainWindow), m_returnButton(new ROWCloseButton(this))
{
    // A tool window is transient for the main window, so the window manager keeps it above the
    // main window through clicks, moves and task switches; it never takes the keyboard focus
    // from it.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Fully transparent before show() at the end, so the first fade starts from nothing instead of
    // flashing at full opacity.
    setWindowOpacity(0.0);
    setMouseTracking(true);
    resize(sizeHint());
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_returnButton, 0, Qt::AlignRight);
    move(homePosition());
    connect(&recorder, &FrameRecorder::selectedRecord, this,
            &RecordOverlayWidget::updateRecordInfo);
    connect(m_returnButton, &ROWCloseButton::clicked, this, &RecordOverlayWidget::onCloseTriggered);
    if (m_mainWindow != nullptr) {
        m_mainWindow->installEventFilter(this);
    }
    show();
}

RecordOverlayWidget::~RecordOverlayWidget()
{
    if (m_mainWindow != nullptr) {
        m_mainWindow->removeEventFilter(this);
    }
}

// Without a central widget the main window itself is the reference, and without a main window the
// point is taken as screen coordinates.
QPoint RecordOverlayWidget::homePosition() const
{
    QWidget* area = m_mainWindow != nullptr ? m_mainWindow->centralWidget() : nullptr;
    if (area == nullptr) {
        area = m_mainWindow;
    }
    return area != nullptr ? area->mapToGlobal(QPoint(15, 15)) : QPoint(15, 15);
}

QString RecordOverlayWidget::dateText() const
{
    const QMutexLocker lock(&m_textLock);
    return m_dateText;
}

QString RecordOverlayWidget::timeText() const
{
    const QMutexLocker lock(&m_textLock);
    return m_timeText;
}

void RecordOverlayWidget::updateRecordInfo(FrameRecordPtr record)
{
    // A null record leaves the previous texts standing.
    if (!record) {
        return;
    }
    {
        // Both texts change under one lock, so a paint can't combine the date of one record with
        // the time of another.
        const QMutexLocker lock(&m_textLock);
        m_dateText = record->time().toString(QStringLiteral("dd.MM.yyyy"));
        m_timeText = record->time().toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    update();
}

void RecordOverlayWidget::restartTimer()
{
    // An id of 0 means that no timer runs. The old timer has to go first, or its id would be lost
    // and it would keep ticking unheeded.
    if (m_timerId != 0) {
        killTimer(m_timerId);
    }
    m_timerId = startTimer(FadeMillis);
}

void RecordOverlayWidget::onCloseTriggered()
{
    m_state = FadingOut;
    restartTimer();
    // Cleared at once, without waiting for the fade to end.
    m_client.showingRecordedFrame.store(0);
}

void RecordOverlayWidget::fadeIn()
{
    m_state = FadingIn;
    restartTimer();
}

void RecordOverlayWidget::showEvent(QShowEvent*)
{
    fadeIn();
}

void RecordOverlayWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        return;
    }
    const double opacity = windowOpacity();
    switch (m_state) {
    case FadingIn:
        // With less than a step left the opacity snaps to its target: at 0.75 the remaining 0.05
        // is below 0.08, so it becomes 0.8. From zero this takes about ten ticks, roughly 150 ms.
        if (ShownOpacity - opacity < OpacityStep) {
            setWindowOpacity(ShownOpacity);
            m_state = Shown;
        } else {
            setWindowOpacity(opacity + OpacityStep);
        }
        break;
    case FadingOut:
        if (opacity < OpacityStep) {
            setWindowOpacity(0.0);
            m_state = Hidden;
            // The timer stops before close(), which also schedules the widget's deletion because
            // of WA_DeleteOnClose.
            killTimer(m_timerId);
            m_timerId = 0;
            close();
        } else {
            setWindowOpacity(opacity - OpacityStep);
        }
        break;
    // Reached one tick after the fade-in has ended in Shown, which leaves the timer running; it is
    // stopped here.
    default:
        killTimer(m_timerId);
        m_timerId = 0;
        break;
    }
}

void RecordOverlayWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, QPixmap(QStringLiteral(":/images/row_bg.png")));
    const QMutexLocker lock(&m_textLock);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Arial"), 12));
    painter.drawText(60, 25, m_dateText);
    QFont bold(QStringLiteral("Arial"), 16);
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(60, 50, m_timeText);
}

void RecordOverlayWidget::enterEvent(QEnterEvent*)
{
    // Hovering must not disturb a fade-out, which steps on from the current opacity and would
    // start again from 1.0.
    if (m_state != FadingOut) {
        setWindowOpacity(1.0);
    }
}

void RecordOverlayWidget::leaveEvent(QEvent*)
{
    if (m_state != FadingOut) {
        setWindowOpacity(ShownOpacity);
    }
}

void RecordOverlayWidget::mouseReleaseEvent(QMouseEvent*)
{
    emit clicked();
}

void RecordOverlayWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

bool RecordOverlayWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainWindow) {
        if (event->type() == QEvent::Move) {
            const auto* moveEvent = static_cast<QMoveEvent*>(event);
            // Shifts by the same distance as the main window: a move from (100, 100) to (130, 90)
            // takes the overlay from (115, 140) to (145, 130).
            move(pos() + (moveEvent->pos() - moveEvent->oldPos()));
        } else if (event->type() == QEvent::Resize) {
            move(homePosition());
        }
        // The main window still handles its own moves and resizes.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dolvane::recorder
