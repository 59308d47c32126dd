/*
 * Finds the smallest and largest byte of an image region and copies regions between buffers, row
 * by row. Both operations pass their arguments through check first and write to their outputs only
 * after it succeeds.
 */
#include "platform/ipp/Ipp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ipp {

namespace {
Status check(const void* pointer, int step, Size size)
{
    if (pointer == nullptr) {
        return Status::NullPointer;
    }
    if (size.width <= 0 || size.height <= 0) {
        return Status::BadSize;
    }
    // Rows may touch but not overlap: width 640 needs a step of at least 640. Negative steps fail
    // here too, as width is known to be positive.
    if (step < size.width) {
        return Status::BadStep;
    }
    return Status::NoError;
}

const std::uint8_t* row(const std::uint8_t* base, int step, int y)
{
    // Widened before multiplying, since step 70000 times row 40000 would overflow an int.
    return base + static_cast<std::ptrdiff_t>(step) * y;
}
} // namespace

Status minMax8u(const std::uint8_t* source, int sourceStep, Size size, std::uint8_t& minimum,
                std::uint8_t& maximum)
{
    if (const Status status = check(source, sourceStep, size); status != Status::NoError) {
        return status;
    }
    // Each bound starts at the opposite end of the range so that any pixel can replace it; check
    // has ruled out empty rows, so the iterators below can be dereferenced.
    std::uint8_t low = 255;
    std::uint8_t high = 0;
    for (int y = 0; y < size.height; ++y) {
        const std::uint8_t* line = row(source, sourceStep, y);
        const auto [lo, hi] = std::minmax_element(line, line + size.width);
        low = std::min(low, *lo);
        high = std::max(high, *hi);
    }
    minimum = low;
    maximum = high;
    return Status::NoError;
}

Status copy8u(const std::uint8_t* source, int sourceStep, std::uint8_t* target, int targetStep,
              Size size)
{
    if (const Status status = check(source, sourceStep, size); status != Status::NoError) {
        return status;
    }
    if (const Status status = check(target, targetStep, size); status != Status::NoError) {
        return status;
    }
    for (int y = 0; y < size.height; ++y) {
        // Copies width bytes, not step, leaving the target's row padding untouched; the two
        // regions must not overlap.
        std::memcpy(target + static_cast<std::ptrdiff_t>(targetStep) * y,
                    row(source, sourceStep, y), static_cast<std::size_t>(size.width));
    }
    return Status::NoError;
}

Plane8u::Plane8u(int width, int height)
{
    // Otherwise the defaults stay: data() is null, and check answers NullPointer for such a plane.
    if (width > 0 && height > 0) {
        m_size = {width, height};
        m_step = width;
        m_pixels = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) *
                                                    static_cast<std::size_t>(height));
    }
}

} // namespace ipp
