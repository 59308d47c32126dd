/*
 * Draws a button from a coloured icon and a grey copy made once at construction. The mouse
 * handlers change the public state flags and repaint, and painting derives opacity, offset and
 * icon from those flags and the enabled state.
 */
#include "client/gui/widgets/IconToolButton.h"

#include <QImage>
#include <QPainter>

namespace quorva::gui::widgets {

namespace {
QPixmap makeGrey(const QPixmap& icon)
{
    QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The weights add up to 32, so white stays 255 and pure red (255, 0, 0) becomes 2805 /
            // 32 = 87.
            const int grey = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
    return QPixmap::fromImage(image);
}
} // namespace

IconToolButton::IconToolButton(const QPixmap& icon)
    : QWidget(nullptr), m_icon(icon), m_greyIcon(makeGrey(icon))
{
    // Two spare pixels keep the pressed icon, drawn at (1, 2), inside the widget.
    setFixedSize(m_icon.width() + 2, m_icon.height() + 2);
    setCursor(Qt::PointingHandCursor);
}

double IconToolButton::paintOpacity() const
{
    if (!isEnabled()) {
        return 0.6;
    }
    return (hovered || checked) ? 1.0 : 0.75;
}

void IconToolButton::setEnabled(bool enabled)
{
    // Enter and leave events are ignored while disabled, so a hover flag kept across the change
    // could go stale.
    hovered = false;
    pressed = false;
    checked = false;
    QWidget::setEnabled(enabled);
}

void IconToolButton::mousePressEvent(QMouseEvent*)
{
    pressed = true;
    repaint();
}

void IconToolButton::mouseReleaseEvent(QMouseEvent*)
{
    pressed = false;
    if (checkable) {
        // Toggled before the signal, so clicked carries the new state.
        checked = !checked;
    }
    repaint();
    emit clicked(checked);
}

void IconToolButton::enterEvent(QEnterEvent*)
{
    if (isEnabled()) {
        hovered = true;
        repaint();
    }
}

void IconToolButton::leaveEvent(QEvent*)
{
    if (isEnabled()) {
        hovered = false;
        repaint();
    }
}

void IconToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(paintOpacity());
    if (isEnabled()) {
        painter.drawPixmap(pressed ? QPoint(1, 2) : QPoint(0, 0), m_icon);
    } else {
        painter.drawPixmap(QPoint(0, 0), m_greyIcon);
    }
}

} // namespace quorva::gui::widgets
