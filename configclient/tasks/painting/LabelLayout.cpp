/*
 * Searches a rectangle for room for label boxes, one box per call. place first tries the preferred
 * corner clamped into the area, then gathers candidate x and y values from the area's edges and
 * the boxes in m_taken, and tests their combinations with free. A spot it returns is added to
 * m_taken, so earlier calls shape later ones, and a box that labels must not cover has to be
 * reserved before they are placed.
 */
#include "configclient/tasks/painting/LabelLayout.h"

#include <algorithm>
#include <cmath>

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
        // Growing the taken box enforces Gap: one ending at x = 50 blocks a box beside it that
        // starts before 52.
        return taken.adjusted(-Gap, -Gap, Gap, Gap).intersects(box);
    });
}

std::optional<QPointF> LabelLayout::place(const QPointF& preferred, const QSizeF& size,
                                          double reach)
{
    const double right = m_area.right() - size.width();
    const double bottom = m_area.bottom() - size.height();
    // A box larger than the area has no place in it. Leaving here also keeps clamp's low bound
    // from exceeding its high bound below.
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
    // A box from x = 10 to 50 gives a label 20 wide the x values 52.5, -12.5, 10 and 30.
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
    // Nearest first along each axis, so the search stops at the first free spot that no
    // remaining candidate can beat.
    const auto byDistance = [](std::vector<double>& values, double from) {
        std::sort(values.begin(), values.end(),
                  [from](double a, double b) { return std::abs(a - from) < std::abs(b - from); });
    };
    byDistance(xs, start.x());
    byDistance(ys, start.y());
    std::optional<QPointF> best;
    double nearest = reach * reach;
    for (const double x : xs) {
        const double dx2 = (x - start.x()) * (x - start.x());
        if (dx2 > nearest) {
            break;
        }
        // Skip rather than stop: a farther x on the other side of start may still lie inside.
        if (x < m_area.left() || x > right) {
            continue;
        }
        for (const double y : ys) {
            const double distance = dx2 + (y - start.y()) * (y - start.y());
            if (distance > nearest) {
                break;
            }
            if (y >= m_area.top() && y <= bottom && free(QRectF(QPointF(x, y), size))) {
                nearest = distance;
                best = QPointF(x, y);
                break;
            }
        }
    }
    if (best) {
        m_taken.emplace_back(*best, size);
    }
    return best;
}

} // namespace dolvane::tasks::painting
