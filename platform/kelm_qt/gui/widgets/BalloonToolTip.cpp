#include "platform/kelm_qt/gui/widgets/BalloonToolTip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace kelm::qt::gui::widgets {

namespace {
QPointer<BalloonToolTip>& shown()
{
    static QPointer<BalloonToolTip> balloon;
    return balloon;
}
} // namespace

BalloonToolTip::BalloonToolTip(QWidget* widget, const QString& title, const QString& text,
                               bool critical)
    : QFrame(widget, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_title(title), m_text(text), m_critical(critical)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The window it points from keeps the keyboard: a balloon opening while the user types
    // must not swallow a shortcut.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    const QStyle::StandardPixmap kind =
        critical ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(kind).pixmap(24, 24));
    auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()), this);
    auto* body = new QLabel(text, this);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);

    auto* texts = new QVBoxLayout();
    texts->addWidget(heading);
    texts->addWidget(body);
    auto* row = new QHBoxLayout(this);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
}

BalloonToolTip* BalloonToolTip::information(QWidget* widget, const QString& title,
                                            const QString& text, const QPoint& globalPoint)
{
    return show(widget, title, text, globalPoint, false);
}

BalloonToolTip* BalloonToolTip::critical(QWidget* widget, const QString& title, const QString& text,
                                         const QPoint& globalPoint)
{
    return show(widget, title, text, globalPoint, true);
}

QRect BalloonToolTip::placement(const QSize& size, const QPoint& globalPoint, const QRect& area)
{
    // Above the point, so that what it points at stays readable; below only without room above.
    QRect place(QPoint(globalPoint.x(), globalPoint.y() - size.height()), size);
    if (place.top() < area.top()) {
        place.moveTop(globalPoint.y());
    }
    if (place.right() > area.right()) {
        place.moveRight(area.right());
    }
    if (place.left() < area.left()) {
        place.moveLeft(area.left());
    }
    if (place.bottom() > area.bottom()) {
        place.moveBottom(area.bottom());
    }
    if (place.top() < area.top()) {
        place.moveTop(area.top());
    }
    return place;
}

BalloonToolTip* BalloonToolTip::show(QWidget* widget, const QString& title, const QString& text,
                                     const QPoint& globalPoint, bool critical)
{
    if (shown()) {
        shown()->close();
    }
    if (widget == nullptr || !widget->window()->isVisible()) {
        return nullptr;
    }
    auto* balloon = new BalloonToolTip(widget, title, text, critical);
    balloon->adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(globalPoint);
    if (screen == nullptr) {
        screen = widget->screen();
    }
    balloon->setGeometry(placement(balloon->size(), globalPoint,
                                   screen != nullptr ? screen->availableGeometry()
                                                     : QRect(globalPoint, balloon->size())));
    widget->window()->installEventFilter(balloon);
    shown() = balloon;
    // A dialog in front of the window still has the user: the balloon waits until it has gone.
    // Opened beside a modal dialog that is closing, it would also leave the window without
    // keyboard focus.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != widget->window()) {
        balloon->m_modal = modal;
        modal->installEventFilter(balloon);
    } else {
        balloon->appear();
    }
    return balloon;
}

bool BalloonToolTip::isWaiting() const
{
    return !m_modal.isNull() || m_returning;
}

void BalloonToolTip::appear()
{
    if (isVisible()) {
        return;
    }
    m_modal.clear();
    m_returning = false;
    if (!parentWidget()->window()->isVisible()) {
        close();
        return;
    }
    QWidget::show();
    QTimer::singleShot(TimeoutMillis, this, &QWidget::close);
}

bool BalloonToolTip::eventFilter(QObject* watched, QEvent* event)
{
    const bool gone = event->type() == QEvent::Hide || event->type() == QEvent::Close;
    QWidget* window = parentWidget()->window();
    if (gone && watched == m_modal) {
        m_modal->removeEventFilter(this);
        m_modal.clear();
        m_returning = true;
        // When its window has the focus back, or soon if the focus went elsewhere.
        QTimer::singleShot(ReturnMillis, this, &BalloonToolTip::appear);
    } else if (watched == window && event->type() == QEvent::WindowActivate && m_returning) {
        QTimer::singleShot(0, this, &BalloonToolTip::appear);
    } else if (gone && watched == window) {
        close();
    }
    return QFrame::eventFilter(watched, event);
}

void BalloonToolTip::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    close();
}

} // namespace kelm::qt::gui::widgets
