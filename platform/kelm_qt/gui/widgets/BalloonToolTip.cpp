/*
 * Builds, places and closes a message balloon that is a child widget of the window it belongs to.
 * The two public openers go through show, which closes the previous balloon, measures the new one,
 * lets placement choose its spot and starts the timeout. Click, timeout, successor and window
 * events all end in close(), which also deletes the balloon because of WA_DeleteOnClose.
 */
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
// The balloon can be deleted by its own closing or together with its window; the QPointer then
// becomes null instead of dangling. It is returned by reference so that show can replace it.
QPointer<BalloonToolTip>& shown()
{
    static QPointer<BalloonToolTip> balloon;
    return balloon;
}
} // namespace

BalloonToolTip::BalloonToolTip(QWidget* window, const QString& title, const QString& text,
                               bool critical)
    : QFrame(window), m_title(title), m_text(text), m_critical(critical)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setMaximumWidth(MaximumWidth);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    const QStyle::StandardPixmap kind =
        critical ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(kind).pixmap(24, 24));
    // The heading is rich text, so the title is escaped; otherwise a "<" in it would be read as
    // markup.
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

QRect BalloonToolTip::placement(const QSize& size, const QPoint& point, const QRect& area)
{
    // Above the point, so that what it points at stays readable; below only without room above.
    QRect place(QPoint(point.x(), point.y() - size.height()), size);
    // For a size of 100 x 40 and the point (190, 20) in an area of 200 x 150 from (0, 0), the top
    // would be -20, so the balloon moves down to 20; its right edge then moves from 289 to 199,
    // which puts the left edge at 100.
    if (place.top() < area.top()) {
        place.moveTop(point.y());
    }
    if (place.right() > area.right()) {
        place.moveRight(area.right());
    }
    // The left and top edges are corrected after the right and bottom ones, so a balloon larger
    // than the area keeps its top left corner visible.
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
    // This comes before the window check, so the old balloon closes even when no new one opens.
    if (shown()) {
        shown()->close();
    }
    if (widget == nullptr || !widget->window()->isVisible()) {
        return nullptr;
    }
    QWidget* window = widget->window();
    auto* balloon = new BalloonToolTip(window, title, text, critical);
    // placement needs the final size, and the balloon has not been laid out by showing it yet.
    balloon->adjustSize();
    // The part of the window on the screen, in the window's coordinates.
    QRect area = window->rect();
    if (const QScreen* screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        area &= QRect(window->mapFromGlobal(available.topLeft()), available.size());
    }
    // A window wholly outside the available area leaves an empty intersection; the window's own
    // rectangle is used then.
    balloon->setGeometry(placement(balloon->size(), window->mapFromGlobal(globalPoint),
                                   area.isEmpty() ? window->rect() : area));
    window->installEventFilter(balloon);
    // The class's static show hides the inherited one, hence the qualified call.
    balloon->QWidget::show();
    balloon->raise();
    // With the balloon as context the timer ends with it, so an old timeout cannot close a later
    // balloon.
    QTimer::singleShot(TimeoutMillis, balloon, &QWidget::close);
    shown() = balloon;
    return balloon;
}

void BalloonToolTip::mousePressEvent(QMouseEvent* event)
{
    // An accepted press is not passed on to the window underneath.
    event->accept();
    close();
}

bool BalloonToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() &&
        (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        close();
    }
    // The event is only observed: the base class returns false, so the window still handles it.
    return QFrame::eventFilter(watched, event);
}

} // namespace kelm::qt::gui::widgets
