#include "platform/kelm_qt/gui/widgets/BalloonToolTip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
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
    : QFrame(widget, Qt::ToolTip | Qt::FramelessWindowHint), m_title(title), m_text(text),
      m_critical(critical)
{
    setAttribute(Qt::WA_DeleteOnClose);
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

    QTimer::singleShot(TimeoutMillis, this, &QWidget::close);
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

BalloonToolTip* BalloonToolTip::show(QWidget* widget, const QString& title, const QString& text,
                                     const QPoint& globalPoint, bool critical)
{
    if (shown()) {
        shown()->close();
    }
    auto* balloon = new BalloonToolTip(widget, title, text, critical);
    balloon->adjustSize();
    balloon->move(globalPoint);
    balloon->QWidget::show();
    shown() = balloon;
    return balloon;
}

void BalloonToolTip::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    close();
}

} // namespace kelm::qt::gui::widgets
