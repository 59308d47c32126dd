#pragma once

#include <QPoint>
#include <Qt>
#include <cstdint>

#include "vision/analysis/RegionOfInterest.h"

namespace dolvane::tasks::camera {

// The arithmetic of editing the region of interest in the camera view. View pixels are widget
// pixels of the image area (which starts at the view's top-left corner); s converts a view
// length into image pixels (image width / image-area width), t = 1 / s the other way.

// Edge bits of a region: which edges lie under the pointer.
enum RoiEdge : int { TopEdge = 1, RightEdge = 2, BottomEdge = 4, LeftEdge = 8 };

// Nearest integer, halves rounded up.
int roundHalfUp(double value);

// A region with positive width and height and no negative origin: a negative width or height
// moves the origin by it and turns positive; a negative x or y is cut to 0 with the size reduced
// by the cut part. Right and bottom are not limited. Sums saturate at the int16 range.
quorva::analysis::RegionOfInterest normalizeRoi(std::int32_t x, std::int32_t y, std::int32_t width,
                                                std::int32_t height);

// A new region must be dragged more than 100 view pixels in both directions.
bool isRoiLargeEnough(const QPoint& a, const QPoint& b);

// The image region of a finished drag from start to current (view pixels), normalised.
quorva::analysis::RegionOfInterest regionFromDrag(const QPoint& start, const QPoint& current,
                                                  double s);

// The edges of the region less than 4 image pixels from the pointer (image pixels), each only
// within the region's span along it.
int hoveredEdgesAt(const quorva::analysis::RegionOfInterest& roi, int px, int py);

// Resize arrow for a set of hovered edges (arrow for none and for opposite edges).
Qt::CursorShape edgeCursor(int edges);

// The region after dragging the hovered edges to the pointer p (view pixels); it stays at least
// 100 image pixels wide and high. Opposite edges together (5, 10 and more) move nothing.
quorva::analysis::RegionOfInterest dragEdges(const quorva::analysis::RegionOfInterest& roi,
                                             int edges, const QPoint& p, double s);

} // namespace dolvane::tasks::camera
