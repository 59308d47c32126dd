#include "configclient/tasks/painting/LabelLayout.h"

#include <algorithm>

namespace dolvane::tasks::painting {

namespace {

// Pixels kept between two boxes.
constexpr double Gap = 2.0;

double clamp(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

bool LabelLayout::free(const QRectF& box) const
{
    return std::none_of(m_taken.begin(), m_taken.end(), [&box](const QRectF& taken) {
        return taken.adjusted(-Gap, -Gap, Gap, Gap).intersects(box);
    });
}

std::optional<QPointF> LabelLayout::place(const QPointF& preferred, const QSizeF& size,
                                          double reach)
{
    const double right = m_area.right() - size.width();
    const double bottom = m_area.bottom() - size.height();
    if (right < m_area.left() || bottom < m_area.top()) {
        return std::nullopt;
    }
    const QPointF start(clamp(preferred.x(), m_area.left(), right),
                        clamp(preferred.y(), m_area.top(), bottom));
    if (free(QRectF(start, size))) {
        m_taken.emplace_back(start, size);
        return start;
    }
    // Beside every box already there, and along the area's edges.
    std::vector<double> xs{start.x(), m_area.left(), right};
    std::vector<double> ys{start.y(), m_area.top(), bottom};
    for (const QRectF& taken : m_taken) {
        // Just clear of each side, and lined up with each side.
        xs.push_back(taken.right() + Gap + 0.5);
        xs.push_back(taken.left() - Gap - 0.5 - size.width());
        xs.push_back(taken.left());
        xs.push_back(taken.right() - size.width());
        ys.push_back(taken.bottom() + Gap + 0.5);
        ys.push_back(taken.top() - Gap - 0.5 - size.height());
        ys.push_back(taken.top());
        ys.push_back(taken.bottom() - size.height());
    }
    std::optional<QPointF> best;
    double nearest = reach * reach;
    for (const double x : xs) {
        if (x < m_area.left() || x > right) {
            continue;
        }
        for (const double y : ys) {
            if (y < m_area.top() || y > bottom) {
                continue;
            }
            const QPointF d = QPointF(x, y) - start;
            const double distance = QPointF::dotProduct(d, d);
            if (distance <= nearest && free(QRectF(QPointF(x, y), size))) {
                nearest = distance;
                best = QPointF(x, y);
            }
        }
    }
    if (best) {
        m_taken.emplace_back(*best, size);
    }
    return best;
}

} // namespace dolvane::tasks::painting
