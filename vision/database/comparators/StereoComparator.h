#pragma once

#include <cstdint>

#include "vision/database/Comparator.h"

namespace quorva::database::comparators {

// "Outer contours": compares the Fourier descriptors of the outlines alone, against the
// template's descriptor and against the one turned by a half turn. MaxError is its parameter.
class StereoComparator final : public Comparator {
public:
    std::int32_t MaxError = 10737418; // Q30 (0.01)

    StereoComparator() = default;
    StereoComparator(const StereoComparator&) = default;
    StereoComparator& operator=(const StereoComparator&) = default;

    bool copyParameters(const Comparator& parameters) override;

    // Cost: two descriptor distances of 14 coefficients each.
    void compare(ComparisonResult& result, const analysis::FrameObject& object,
                 const Template& templ) const override;

    std::unique_ptr<Comparator> clone() const override;

    friend bool operator==(const StereoComparator& a, const StereoComparator& b)
    {
        return a.MaxError == b.MaxError;
    }
};

} // namespace quorva::database::comparators
