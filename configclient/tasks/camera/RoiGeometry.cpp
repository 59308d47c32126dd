/*
 * Turns pointer positions into regions and back for drawing and resizing a region of interest.
 * Results of a new drag and of an edge drag both pass through normalizeRoi(), which settles signs,
 * origin and number range in one place. The functions keep no state, so the caller carries the
 * region and the hovered edge bits from one call to the next.
 */
#include "configclient/tasks/camera/RoiGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace dolvane::tasks::camera {

using quorva::analysis::RegionOfInterest;

namespace {

std::int16_t toInt16(std::int64_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

bool movesEdges(int edges)
{
    // Opposite edges at once leave the drag undecided.
    return (edges & (TopEdge | BottomEdge)) != (TopEdge | BottomEdge) &&
           (edges & (LeftEdge | RightEdge)) != (LeftEdge | RightEdge);
}

} // namespace

int roundHalfUp(double value)
{
    // Clamped before the cast, since converting a double outside the int range is undefined. A
    // half goes up for negative values too: -2.5 becomes -2.
    const double r = std::floor(value + 0.5);
    return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
}

RegionOfInterest normalizeRoi(std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height)
{
    // 64 bits, because negating the smallest 32-bit width or adding it to x would overflow.
    std::int64_t nx = x;
    std::int64_t ny = y;
    std::int64_t nw = width;
    std::int64_t nh = height;
    if (nw < 0) {
        nx += nw;
        nw = -nw;
    }
    if (nh < 0) {
        ny += nh;
        nh = -nh;
    }
    // Must follow the sign step, which can itself push the origin below 0: x 50 with width -80
    // becomes x -30, width 80, and is then cut to x 0, width 50.
    if (nx < 0) {
        nw += nx;
        nx = 0;
    }
    if (ny < 0) {
        nh += ny;
        ny = 0;
    }
    RegionOfInterest roi;
    roi.X = toInt16(nx);
    roi.Y = toInt16(ny);
    // A region wholly left of or above the image has a negative size after the cut and ends with
    // size 0.
    roi.Width = toInt16(std::max<std::int64_t>(nw, 0));
    roi.Height = toInt16(std::max<std::int64_t>(nh, 0));
    return roi;
}

bool isRoiLargeEnough(const QPoint& a, const QPoint& b)
{
    return std::abs(a.x() - b.x()) > 100 && std::abs(a.y() - b.y()) > 100;
}

RegionOfInterest regionFromDrag(const QPoint& start, const QPoint& current, double s)
{
    // The added 1 counts the pixel under the pointer: dragging from 10 to 19 with s = 2 gives X 20
    // and width 20.
    return normalizeRoi(roundHalfUp(start.x() * s), roundHalfUp(start.y() * s),
                        roundHalfUp((current.x() - start.x() + 1) * s),
                        roundHalfUp((current.y() - start.y() + 1) * s));
}

int hoveredEdgesAt(const RegionOfInterest& roi, int px, int py)
{
    const int x = roi.X;
    const int y = roi.Y;
    const int w = roi.Width;
    const int h = roi.Height;
    int edges = 0;
    const bool inXRange = x <= px && px <= x + w;
    const bool inYRange = y <= py && py <= y + h;
    // Near a corner two tests succeed and their bits combine: for a region at (100, 100), 200 wide
    // and high, the pointer (102, 101) gives TopEdge | LeftEdge, 9.
    if (std::abs(y - py) < 4 && inXRange) {
        edges |= TopEdge;
    }
    if (std::abs(y + h - py) < 4 && inXRange) {
        edges |= BottomEdge;
    }
    if (std::abs(x - px) < 4 && inYRange) {
        edges |= LeftEdge;
    }
    if (std::abs(x + w - px) < 4 && inYRange) {
        edges |= RightEdge;
    }
    return edges;
}

Qt::CursorShape edgeCursor(int edges)
{
    switch (edges) {
    case TopEdge:
    case BottomEdge:
        return Qt::SizeVerCursor;
    case RightEdge:
    case LeftEdge:
        return Qt::SizeHorCursor;
    case TopEdge | RightEdge:
    case BottomEdge | LeftEdge:
        return Qt::SizeBDiagCursor;
    case RightEdge | BottomEdge:
    case TopEdge | LeftEdge:
        return Qt::SizeFDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

RegionOfInterest dragEdges(const RegionOfInterest& roi, int edges, const QPoint& p, double s)
{
    // Written as a negation so that NaN is refused along with zero and negative scales, before the
    // division.
    if (!(s > 0.0)) {
        return roi;
    }
    const double t = 1.0 / s;
    int left = roundHalfUp(roi.X * t);
    int top = roundHalfUp(roi.Y * t);
    int right = roundHalfUp((roi.X + roi.Width) * t);
    int bottom = roundHalfUp((roi.Y + roi.Height) * t);
    // The minimum of 100 image pixels in view pixels. With s = 2 it is 50: if the right edge lies
    // at 200 and the left one is dragged to 180, left stops at 150, giving X 300 and width 100.
    const double m = 100.0 * t;
    if (movesEdges(edges)) {
        if (edges & TopEdge) {
            top = bottom - p.y() >= m ? p.y() : roundHalfUp(bottom - m);
        }
        if (edges & BottomEdge) {
            bottom = p.y() - top >= m ? p.y() : roundHalfUp(top + m);
        }
        if (edges & LeftEdge) {
            left = right - p.x() >= m ? p.x() : roundHalfUp(right - m);
        }
        if (edges & RightEdge) {
            right = p.x() - left >= m ? p.x() : roundHalfUp(left + m);
        }
    }
    return normalizeRoi(roundHalfUp(left * s), roundHalfUp(top * s),
                        roundHalfUp((right - left) * s), roundHalfUp((bottom - top) * s));
}

} // namespace dolvane::tasks::camera
