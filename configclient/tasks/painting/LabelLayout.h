#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <limits>
#include <optional>
#include <vector>

namespace dolvane::tasks::painting {

// Places label boxes so that none overlaps another or a reserved box: each box goes to its
// preferred corner when that spot is free, else to the free spot nearest to it, trying the
// positions beside the boxes already placed and along the area's edges. Boxes stay inside the
// area. O(boxes^2) a box.
class LabelLayout {
public:
    explicit LabelLayout(const QRectF& area) : m_area(area) {}

    // A box no label may cover (the statistics box).
    void reserve(const QRectF& box) { m_taken.push_back(box); }

    // The top-left corner of a free spot for a box of that size, nearest to preferred (which is
    // kept inside the area first) and at most `reach` pixels from it; the spot is taken. Nothing
    // when no such spot is free.
    std::optional<QPointF> place(const QPointF& preferred, const QSizeF& size,
                                 double reach = std::numeric_limits<double>::infinity());

private:
    bool free(const QRectF& box) const;

    QRectF m_area;
    std::vector<QRectF> m_taken;
};

} // namespace dolvane::tasks::painting
