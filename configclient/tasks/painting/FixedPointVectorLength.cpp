#include "configclient/tasks/painting/FixedPointVectorLength.h"

#include <cmath>

namespace dolvane::tasks::painting {

std::int64_t fixedPointVectorLength(std::int32_t x, std::int32_t y)
{
    // |x| and |y| are at most 2^31, so each square is at most 2^62 and the sum fits unsigned.
    const auto square = [](std::int32_t v) {
        const std::uint64_t magnitude =
            v < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(v))
                  : static_cast<std::uint64_t>(v);
        return magnitude * magnitude;
    };
    const std::uint64_t sum = square(x) + square(y);
    const double length =
        std::sqrt(static_cast<double>(sum) * std::ldexp(1.0, -30)) * std::ldexp(1.0, 30);
    return static_cast<std::int64_t>(length + 0.5);
}

} // namespace dolvane::tasks::painting
