#pragma once

#include <cstdint>

#include "vision/analysis/FourierDescriptor.h"
#include "vision/analysis/Frame.h"
#include "vision/analysis/FrameObject.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/analysis/Polygon.h"

// Lookups and drawing helpers that the clients use on their copies of frames and templates.
namespace quorva::analysis {

// The first of the frame's ObjectCount objects with that ID; null for ID -1 or when none has
// it. O(objects).
const FrameObject* findObject(const Frame& frame, std::int32_t id);
FrameObject* findObject(Frame& frame, std::int32_t id);

// The last object whose outline contains the absolute packed Q14 point (Polygon::contains),
// searching from the last object down to the first; null when none does. O(points).
const FrameObject* objectAt(const Frame& frame, PackedPoint point);
FrameObject* objectAt(Frame& frame, PackedPoint point);

// The largest x * x + y * y over the polygon's points (with Q14 points the result has 28
// fraction bits), at least 1. In 64 bits: two coordinates of -32768 do not fit 32. O(points).
std::int64_t maxSquaredRadius(const Polygon& polygon);

// For every point j of pointCount: s = sum over the coefficients of order m != 0 of
// c[m] * exp(i 2 pi m j / pointCount), turned by exp(i rotation / 32768), plus the coefficient
// of order 0; the middle of the count coefficients (index (count - 1) / 2) is of order 0. The
// point is (32768 Re s + 0.5, 32768 Im s + 0.5) truncated and clamped to +-32767, in the units
// of the coefficients (packed Q15). Double precision. O(count * pointCount).
void inverseFourier(std::int32_t rotation, const PackedComplex* coefficients, std::int32_t count,
                    PackedPoint* points, std::int32_t pointCount);

// Rebuilds an outline from the descriptor into polygon: n = PolygonLength * 50 (at least 3)
// owned points, the last repeating the first, from the `orders` lowest-order coefficients
// around order 0 (all 15 for a negative count; an even count uses one coefficient fewer so that
// order 0 stays in the middle), then Polygon::update. O(orders * n).
void fourierDescriptorOutline(const FourierDescriptor& descriptor, std::int32_t orders,
                              Polygon& polygon);

} // namespace quorva::analysis
