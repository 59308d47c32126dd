/*
 * Derives one scale factor from the transform or the image width, then multiplies by it for
 * showing and divides by it for storing, with saturate as the last step.
 */
#include "configclient/windows/settings/LengthScale.h"

#include <cmath>
#include <limits>

#include "configclient/tasks/painting/FixedPointVectorLength.h"

namespace dolvane::windows::settings {

LengthScale LengthScale::of(const quorva::database::Transform& transform, std::int32_t imageWidth)
{
    const auto& m = transform.CombinedMatrix;
    if (m == quorva::database::Transform::Identity) {
        // A width of 1281 gives 640; -5 gives -3, where plain division would give -2.
        const auto width = static_cast<std::int16_t>(imageWidth);
        // Rounded down also for a (nonsense) negative width; a negative scale is unusable.
        const int half = width >= 0 ? width / 2 : -((-width + 1) / 2);
        return {false, static_cast<double>(half)};
    }
    const auto length = dolvane::tasks::painting::fixedPointVectorLength(m[0], m[1]);
    return {true, std::ldexp(static_cast<double>(length), -30)};
}

QString LengthScale::unit() const
{
    return m_millimetres ? QStringLiteral("mm") : QStringLiteral("px");
}

std::int32_t LengthScale::saturate(double value)
{
    // NaN fails both comparisons below, and casting it or an out-of-range double to an integer is
    // undefined.
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (value <= low) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= high) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t LengthScale::toShown(std::int64_t value, int fractionBits) const
{
    // With 15 fraction bits and scale 5, 16384 is 2.5 and shows as 3, while -16384 shows as -2.
    const double shown = std::ldexp(static_cast<double>(value), -fractionBits) * m_scale;
    return saturate(std::floor(shown + 0.5));
}

std::int32_t LengthScale::shownMinimum(int fractionBits) const
{
    // Rounded up, so at scale 640 the smallest Q15 step, about 0.02, gives 1 rather than 0.
    return saturate(std::ceil(std::ldexp(1.0, -fractionBits) * m_scale));
}

std::int32_t LengthScale::shownMaximum(int fractionBits) const
{
    return saturate(std::floor(std::ldexp(2147483647.0, -fractionBits) * m_scale));
}

std::optional<std::int32_t> LengthScale::toFixed(double shown, int fractionBits) const
{
    if (!usable() || !std::isfinite(m_scale)) {
        return std::nullopt;
    }
    // At scale 640, a shown 320 is 0.5 and becomes 16384 in Q15.
    return saturate(std::ldexp(shown / m_scale, fractionBits) + 0.5);
}

} // namespace dolvane::windows::settings
