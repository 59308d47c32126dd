#pragma once

#include <cstdint>

#include "vision/database/Comparator.h"

namespace quorva::database::comparators {

// "Outer and inner contours": checks the inner contours (count, and optionally their sorted
// lengths, distances from the centre and angular gaps) before it compares the Fourier
// descriptors of the outlines. The public fields are its parameters.
class AdvancedComparator final : public Comparator {
public:
    std::int32_t MaxError = 10737418; // Q30 (0.01): largest accepted descriptor distance
    bool CompareLengths = true;
    bool CompareAngles = false;
    bool CompareDistances = false;
    bool CorrectRotation = false;       // take the rotation from the inner-contour angles
    std::int32_t LengthsMaxDiff = 983;  // Q15 (0.03)
    std::int32_t DistMaxDiff = 8053064; // Q28 (0.03)
    std::int32_t AnglesMaxDiff = 1716;  // Q15 radians (about 3 degrees)

    AdvancedComparator() = default;
    AdvancedComparator(const AdvancedComparator&) = default;
    AdvancedComparator& operator=(const AdvancedComparator&) = default;

    bool copyParameters(const Comparator& parameters) override;

    // Cost: O(n log n) in the object's inner contours plus 14 coefficient differences; with
    // CompareAngles, O(n^2) for the shift search.
    void compare(ComparisonResult& result, const analysis::FrameObject& object,
                 const Template& templ) const override;

    std::unique_ptr<Comparator> clone() const override;

    friend bool operator==(const AdvancedComparator& a, const AdvancedComparator& b)
    {
        return a.MaxError == b.MaxError && a.CompareLengths == b.CompareLengths &&
               a.CompareAngles == b.CompareAngles && a.CompareDistances == b.CompareDistances &&
               a.CorrectRotation == b.CorrectRotation && a.LengthsMaxDiff == b.LengthsMaxDiff &&
               a.DistMaxDiff == b.DistMaxDiff && a.AnglesMaxDiff == b.AnglesMaxDiff;
    }
};

} // namespace quorva::database::comparators
