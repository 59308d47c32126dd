/*
 * Paints a preview of an HSV range pixel by pixel. updateColors stores the six bounds and
 * schedules a repaint; paintEvent then asks colorAt for each pixel of the plane and of the strip,
 * so the picture and the colour reported for a point come from the same calculation. Both work in
 * viewport coordinates. The item-view overrides at the end are stubs that answer with empty
 * results, as there are no items to find, select or scroll to.
 */
#include "platform/kelm_qt/colorrangefinder/ColorBox.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelm::qt::colorrangefinder {

namespace {
constexpr int ValueStripHeight = 40;
constexpr int Gap = 4;

// Degrees from a to b going upward, through 0 when b lies below a.
int hueSpan(int a, int b)
{
    // In C++ the remainder keeps the sign of the dividend, hence the second step: from 350 to 10
    // the difference is -340, plus 360 gives 20. Equal bounds give 0, a single hue, not the full
    // circle.
    return ((b - a) % 360 + 360) % 360;
}

double along(int position, int length)
{
    // Dividing by length - 1 puts the last pixel exactly on the upper bound: with length 101,
    // position 50 gives 0.5 and position 100 gives 1.0. A length of 1 would divide by zero.
    return length > 1 ? static_cast<double>(position) / (length - 1) : 0.0;
}
} // namespace

ColorBox::ColorBox(QWidget* parent) : QAbstractItemView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ColorBox::updateColors(const std::vector<int>& ranges)
{
    m_ranges = ranges;
    // The drawing happens on the viewport, so that widget has to be updated, not the surrounding
    // view.
    viewport()->update();
}

QRect ColorBox::planeArea() const
{
    const QRect all = viewport()->rect();
    // In a viewport less than 44 pixels high the difference is negative; the plane then gets
    // height 0 and paintEvent skips it.
    return QRect(all.left(), all.top(), all.width(),
                 std::max(0, all.height() - ValueStripHeight - Gap));
}

QRect ColorBox::valueArea() const
{
    const QRect all = viewport()->rect();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: in a viewport 200 high
    // the strip covers rows 160 to 199, the plane 0 to 155.
    return QRect(all.left(), all.bottom() - ValueStripHeight + 1, all.width(),
                 std::min(ValueStripHeight, all.height()));
}

QColor ColorBox::colorAt(const QPoint& point) const
{
    if (m_ranges.size() != 6) {
        return {};
    }
    const int hueMin = m_ranges[0];
    const int span = hueSpan(m_ranges[0], m_ranges[1]);
    const double satMin = std::clamp(m_ranges[2], 0, 100) / 100.0;
    const double satMax = std::clamp(m_ranges[3], 0, 100) / 100.0;
    const double valMin = std::clamp(m_ranges[4], 0, 100) / 100.0;
    const double valMax = std::clamp(m_ranges[5], 0, 100) / 100.0;
    const QRect plane = planeArea();
    if (plane.contains(point)) {
        const double hue = hueMin + span * along(point.y() - plane.top(), plane.height());
        const double sat =
            satMin + (satMax - satMin) * along(point.x() - plane.left(), plane.width());
        // The hue may pass 360 when the range runs through 0: 350 plus a span of 20 ends at 370,
        // which fmod brings back to 10.
        return QColor::fromHsvF(static_cast<float>(std::fmod(hue, 360.0) / 360.0),
                                static_cast<float>(sat), static_cast<float>(valMax));
    }
    const QRect values = valueArea();
    if (values.contains(point)) {
        // The strip varies only the value, so it takes the middle hue and saturation; for 350 to
        // 10 the middle is 360, thus 0.
        const double hue = hueMin + span / 2.0;
        const double val =
            valMin + (valMax - valMin) * along(point.x() - values.left(), values.width());
        return QColor::fromHsvF(static_cast<float>(std::fmod(hue, 360.0) / 360.0),
                                static_cast<float>((satMin + satMax) / 2.0),
                                static_cast<float>(val));
    }
    return {};
}

void ColorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // Neither image covers the gap between them, and without six bounds nothing else is drawn, so
    // the background has to be filled first.
    painter.fillRect(viewport()->rect(), palette().base());
    if (m_ranges.size() != 6) {
        return;
    }
    for (const QRect& area : {planeArea(), valueArea()}) {
        if (area.isEmpty()) {
            continue;
        }
        QImage image(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < area.width(); ++x) {
                line[x] = colorAt(area.topLeft() + QPoint(x, y)).rgb();
            }
        }
        painter.drawImage(area.topLeft(), image);
    }
}

QModelIndex ColorBox::indexAt(const QPoint&) const
{
    return {};
}

void ColorBox::scrollTo(const QModelIndex&, ScrollHint) {}

QRect ColorBox::visualRect(const QModelIndex&) const
{
    return {};
}

QModelIndex ColorBox::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    return {};
}

int ColorBox::horizontalOffset() const
{
    return 0;
}

int ColorBox::verticalOffset() const
{
    return 0;
}

bool ColorBox::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void ColorBox::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) {}

QRegion ColorBox::visualRegionForSelection(const QItemSelection&) const
{
    return {};
}

} // namespace kelm::qt::colorrangefinder
