/*
 * Finds objects in a frame and rebuilds outlines from Fourier coefficients. The lookups bound
 * their loops with usedObjects(), and the non-const overloads forward to the const ones.
 * fourierDescriptorOutline() picks a window of coefficients centred on order 0 and lets
 * inverseFourier() turn it into points, then closes the polygon. The sums run in double precision,
 * and toCoordinate() brings the results back to 16-bit fixed point.
 */
#include "client/analysis/FrameHelpers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "vision/analysis/Limits.h"
#include "vision/util/FixedPoint.h"

namespace quorva::analysis {

namespace {

std::int32_t usedObjects(const Frame& frame)
{
    // Keeps the loops within 0 to MaxObjects whatever the frame's count says; a negative count
    // means no objects.
    return std::clamp<std::int32_t>(frame.ObjectCount, 0, MaxObjects);
}

std::int16_t toCoordinate(double value)
{
    // Clamped before the cast, because converting an out-of-range double to int16 is undefined.
    // 1.0 becomes 32768.5, then 32768, and is stored as 32767.
    const double scaled = std::trunc(32768.0 * value + 0.5);
    return static_cast<std::int16_t>(std::clamp(scaled, -32767.0, 32767.0));
}

} // namespace

const FrameObject* findObject(const Frame& frame, std::int32_t id)
{
    if (id == -1) {
        return nullptr;
    }
    const std::int32_t count = usedObjects(frame);
    for (std::int32_t i = 0; i < count; ++i) {
        if (frame.Objects[static_cast<std::size_t>(i)].ID == id) {
            return &frame.Objects[static_cast<std::size_t>(i)];
        }
    }
    return nullptr;
}

FrameObject* findObject(Frame& frame, std::int32_t id)
{
    // The static_cast selects the const overload; without it this function would call itself
    // forever. Casting const away is allowed because the caller's frame is not const.
    return const_cast<FrameObject*>(findObject(static_cast<const Frame&>(frame), id));
}

const FrameObject* objectAt(const Frame& frame, PackedPoint point)
{
    // Where outlines overlap, the higher index wins: of objects 2 and 5 under the point, 5 is
    // returned.
    for (std::int32_t i = usedObjects(frame) - 1; i >= 0; --i) {
        const FrameObject& object = frame.Objects[static_cast<std::size_t>(i)];
        if (object.Polygon.contains(point)) {
            return &object;
        }
    }
    return nullptr;
}

FrameObject* objectAt(Frame& frame, PackedPoint point)
{
    return const_cast<FrameObject*>(objectAt(static_cast<const Frame&>(frame), point));
}

std::int64_t maxSquaredRadius(const Polygon& polygon)
{
    // Starting at 1 keeps the result above zero for an empty polygon or one with all its points at
    // the origin.
    std::int64_t largest = 1;
    for (std::int32_t i = 0; i < polygon.count; ++i) {
        const std::int64_t x = util::pointX(polygon.points[i]);
        const std::int64_t y = util::pointY(polygon.points[i]);
        largest = std::max(largest, x * x + y * y);
    }
    return largest;
}

void inverseFourier(std::int32_t rotation, const PackedComplex* coefficients, std::int32_t count,
                    PackedPoint* points, std::int32_t pointCount)
{
    if (pointCount <= 0 || points == nullptr) {
        return;
    }
    const std::complex<double> turn = std::polar(1.0, rotation / 32768.0);
    // A count of 15 gives middle 7 and orders -7 to 7; a count of 4 gives middle 1 and orders -1
    // to 2. With count 0 no coefficient is read and each point becomes (0, 0).
    const std::int32_t middle = count > 0 ? (count - 1) / 2 : 0;
    auto coefficient = [&](std::int32_t index) {
        const PackedComplex c = coefficients[index];
        return std::complex<double>(util::complexReal(c) / 32768.0, util::complexImag(c) / 32768.0);
    };
    const std::complex<double> centre =
        count > 0 ? coefficient(middle) : std::complex<double>(0.0, 0.0);
    for (std::int32_t j = 0; j < pointCount; ++j) {
        std::complex<double> sum(0.0, 0.0);
        for (std::int32_t index = 0; index < count; ++index) {
            const std::int32_t order = index - middle;
            if (order == 0) {
                continue;
            }
            const double angle = 2.0 * std::numbers::pi * order * j / pointCount;
            sum += coefficient(index) * std::polar(1.0, angle);
        }
        // The centre is left out of the sum and added after the turn, so the rotation turns the
        // shape about its own centre instead of moving it around the origin.
        sum = sum * turn + centre;
        points[j] = util::packPoint(toCoordinate(sum.real()), toCoordinate(sum.imag()));
    }
}

void fourierDescriptorOutline(const FourierDescriptor& descriptor, std::int32_t orders,
                              Polygon& polygon)
{
    // 50 points per unit of outline length (Q15): PolygonLength * 1638400 >> 30.
    const std::int64_t product = static_cast<std::int64_t>(descriptor.PolygonLength) * 1638400;
    // A PolygonLength of 65536 (2.0) gives 100 points. That product already exceeds 32 bits, hence
    // the 64-bit multiplication.
    std::int32_t n = static_cast<std::int16_t>(product / (std::int64_t{1} << 30));
    if (n < 3) {
        n = 3;
    }
    polygon.allocate(n);

    std::int32_t first = 0;
    std::int32_t count = CoefficientCount;
    if (orders >= 0) {
        // For orders = 6 the count drops to 5 and first becomes (15 - 5) / 2 = 5, so indexes 5 to
        // 9 are used and order 0 at index 7 stays in the middle. For 0 the count is 0 and the
        // outline collapses to the origin.
        count = std::min(orders, CoefficientCount);
        if (count % 2 == 0 && count > 0) {
            --count;
        }
        first = (CoefficientCount - count) / 2;
    }
    // Computes n - 1 points spread over one full period; the last slot then repeats the first
    // point to close the outline. update() comes after that, when the points are final.
    inverseFourier(descriptor.Rotation, descriptor.coefficients.data() + first, count,
                   polygon.points, n - 1);
    polygon.points[n - 1] = polygon.points[0];
    polygon.update();
}

} // namespace quorva::analysis
