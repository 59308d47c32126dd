#pragma once

#include <QPolygonF>

namespace dolvane::tasks::painting {

// The mapped outline as far as the view can show it. An outline with no more points than
// pixels along its length comes back unchanged. A denser one (a reader accepts 1024 points in an
// outline of a few pixels) keeps its first and last point and, between them, only the points at
// least a pixel away from the point kept before: about one point a pixel, each dropped point
// within a pixel of the line drawn, so what drawing it costs follows its size on the screen.
// O(points).
QPolygonF visibleOutline(const QPolygonF& outline);

// The length of the outline's path in pixels. O(points).
double outlineLength(const QPolygonF& outline);

} // namespace dolvane::tasks::painting
