#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "vision/database/Transform.h"

namespace dolvane::windows::settings {

// The one place where fixed-point lengths in image units (1.0 = half the image width; Q15 contour
// lengths, Q28 distances, Q30 cut lengths) become the numbers the settings pages show and back. The
// unit is pixels while the database transform's combined matrix is exactly the identity, else
// millimetres. Every conversion saturates to the int32 range instead of wrapping, and a scale of 0
// (no hello record yet in pixels, a zero first matrix column in millimetres) converts nothing back,
// so no edit can store a value made from a division by zero.
class LengthScale {
public:
    // Pixels: half the announced image width (read as int16, rounded down); millimetres: the
    // length of the matrix's first column, sqrt(c0^2 + c1^2) / 32768.
    static LengthScale of(const quorva::database::Transform& transform, std::int32_t imageWidth);
    LengthScale(bool millimetres, double scale) : m_millimetres(millimetres), m_scale(scale) {}

    bool millimetres() const { return m_millimetres; }
    // Shown units per image unit; 0 when nothing can be converted.
    double scale() const { return m_scale; }
    // "px" or "mm".
    QString unit() const;
    bool usable() const { return m_scale > 0.0; }

    // value * 2^-fractionBits * scale, halves rounded up, saturated to int32.
    std::int32_t toShown(std::int64_t value, int fractionBits = 15) const;
    // Smallest and largest shown lengths of a value with that many fraction bits:
    // ceil(2^-fractionBits * scale) and floor(INT32_MAX * 2^-fractionBits * scale), saturated.
    std::int32_t shownMinimum(int fractionBits = 15) const;
    std::int32_t shownMaximum(int fractionBits = 15) const;
    // shown / scale * 2^fractionBits + 0.5, truncated toward zero and saturated to int32; empty
    // while the scale is 0.
    std::optional<std::int32_t> toFixed(double shown, int fractionBits = 15) const;

    // Rounds toward zero and clamps to int32; NaN gives 0.
    static std::int32_t saturate(double value);

private:
    bool m_millimetres;
    double m_scale;
};

} // namespace dolvane::windows::settings
