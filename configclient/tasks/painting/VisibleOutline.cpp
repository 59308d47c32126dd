/*
 * Cuts an outline down to what the screen can resolve, and measures path lengths. visibleOutline
 * first asks longerThan whether the points are sparse enough to keep as they are, and otherwise
 * filters them in one pass.
 */
#include "configclient/tasks/painting/VisibleOutline.h"

#include <cmath>

namespace dolvane::tasks::painting {

namespace {

// Whether the path is at least `length` pixels long.
bool longerThan(const QPolygonF& outline, double length)
{
    double sum = 0.0;
    // Stops as soon as the length is reached, so a sparse outline is settled early.
    for (qsizetype i = 1; i < outline.size() && sum < length; ++i) {
        const QPointF d = outline[i] - outline[i - 1];
        sum += std::sqrt(QPointF::dotProduct(d, d));
    }
    return sum >= length;
}

} // namespace

QPolygonF visibleOutline(const QPolygonF& outline)
{
    if (outline.size() <= 3 || longerThan(outline, static_cast<double>(outline.size()))) {
        return outline;
    }
    QPolygonF visible;
    visible.reserve(outline.size());
    visible.append(outline.front());
    for (qsizetype i = 1; i + 1 < outline.size(); ++i) {
        // Measured from the last kept point, so small steps add up: at steps of 0.4 the third
        // point, 1.2 away, is kept.
        const QPointF d = outline[i] - visible.back();
        if (QPointF::dotProduct(d, d) >= 1.0) {
            visible.append(outline[i]);
        }
    }
    visible.append(outline.back());
    return visible;
}

double outlineLength(const QPolygonF& outline)
{
    double sum = 0.0;
    for (qsizetype i = 1; i < outline.size(); ++i) {
        const QPointF d = outline[i] - outline[i - 1];
        sum += std::sqrt(QPointF::dotProduct(d, d));
    }
    return sum;
}

} // namespace dolvane::tasks::painting
