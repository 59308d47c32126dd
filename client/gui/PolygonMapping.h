#pragma once

#include <QPolygonF>
#include <QRectF>
#include <cstdint>

#include "client/gui/ImageViewTransform.h"
#include "vision/analysis/FourierDescriptor.h"
#include "vision/analysis/FrameObject.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/analysis/Polygon.h"

namespace quorva::gui {

// Maps every point of the fixed-point outline into the widget, in point order: the point plus
// the polygon's Position (unless withoutPosition) plus offset, summed in 16 bits, times 2^-14,
// through imageToWidget. An empty polygon gives an empty QPolygonF. O(points).
QPolygonF mapPolygon(const ImageViewTransform& transform, const analysis::Polygon& polygon,
                     bool withoutPosition = false, analysis::PackedPoint offset = 0);

// The polygon's bounding box in the widget: from the mapped corner Position + (Left, Top) to
// the mapped corner Position + (Right, Bottom), 16-bit sums with 14 fraction bits.
QRectF mapBox(const ImageViewTransform& transform, const analysis::Polygon& polygon);

// The outline rebuilt from the descriptor's `orders` lowest-order coefficients (all 15 for a
// negative count; at least 3 points), mapped into the widget where its object lies: the rebuilt
// points have 15 fraction bits and carry the object's position in the coefficient of order 0.
// O(orders * points).
QPolygonF fourierOutline(const ImageViewTransform& transform,
                         const analysis::FourierDescriptor& descriptor, std::int16_t orders = -1);

// The object's outline rebuilt from its descriptor (all coefficients), mapped as above.
QPolygonF fourierOutline(const ImageViewTransform& transform, const analysis::FrameObject& object);

} // namespace quorva::gui
