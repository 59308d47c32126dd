/*
 * Decides whether a frame object matches a template by checking the inner contours first and the
 * outlines' Fourier descriptors last. compare() writes its verdict into the caller's result and
 * returns at the first failed contour check, so count, lengths, distances and angles can each
 * reject before a descriptor is read. The template's lengths and distances are expected in
 * ascending order, while the object's are collected and sorted on each call.
 */
#include "vision/database/comparators/AdvancedComparator.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "vision/analysis/FrameObject.h"
#include "vision/database/Template.h"
#include "vision/database/comparators/DescriptorDistance.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database::comparators {

namespace {

using Values = std::array<std::int32_t, analysis::MaxInnerContours>;

// |expected[k] - actual[k]| <= maxDiff for every rank k below n (64-bit differences).
bool ranksWithin(const Values& expected, const Values& actual, std::int32_t n, std::int32_t maxDiff)
{
    // With n = 0 nothing is compared and the result is true; a difference equal to maxDiff still
    // fits.
    for (std::int32_t k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (std::llabs(std::int64_t{expected[i]} - actual[i]) > maxDiff) {
            return false;
        }
    }
    return true;
}

} // namespace

bool AdvancedComparator::copyParameters(const Comparator& parameters)
{
    // The pointer form of dynamic_cast yields null for another comparator type, so a mismatch is
    // reported by false and the parameters stay as they were.
    const auto* other = dynamic_cast<const AdvancedComparator*>(&parameters);
    if (other == nullptr) {
        return false;
    }
    *this = *other;
    return true;
}

void AdvancedComparator::compare(ComparisonResult& result, const analysis::FrameObject& object,
                                 const Template& templ) const
{
    // These values stand when a contour check returns early: a rejected object reports the largest
    // error and no rotation correction.
    result.error = util::Int32Max;
    result.matched = true;
    result.rotationCorrection = 0;

    if (templ.ConsiderInnerContours) {
        result.matched = object.InnerContourCount == templ.InnerContourCount;
        if (!result.matched) {
            return;
        }
        // Equal counts; bounded by the arrays so a damaged record cannot index past them.
        const std::int32_t n = std::clamp(object.InnerContourCount, 0, analysis::MaxInnerContours);
        // Two objects without inner contours agree and go straight on to the descriptors. The
        // guard also keeps the index n - 1 below from becoming -1.
        if (n > 0) {
            Values values{};
            if (CompareLengths) {
                for (std::int32_t i = 0; i < n; ++i) {
                    values[static_cast<std::size_t>(i)] =
                        object.InnerContours[static_cast<std::size_t>(i)].Length;
                }
                // Sorting makes the comparison independent of the order in which the contours were
                // found. Object lengths 500 and 300 become 300 and 500; against template lengths
                // 310 and 490 both ranks differ by 10, within the default 983.
                std::sort(values.begin(), values.begin() + n);
                if (!ranksWithin(templ.Length, values, n, LengthsMaxDiff)) {
                    result.matched = false;
                    return;
                }
            }
            if (CompareDistances) {
                for (std::int32_t i = 0; i < n; ++i) {
                    const analysis::PackedPoint p =
                        object.InnerContours[static_cast<std::size_t>(i)].Position;
                    const std::int64_t x = util::pointX(p);
                    const std::int64_t y = util::pointY(p);
                    values[static_cast<std::size_t>(i)] =
                        util::truncInt32(util::lengthFromSquared(x * x + y * y, 28));
                }
                // Distances are ranked on their own, so rank k here may belong to a different
                // contour than rank k of the lengths.
                std::sort(values.begin(), values.begin() + n);
                if (!ranksWithin(templ.Distance, values, n, DistMaxDiff)) {
                    result.matched = false;
                    return;
                }
            }
            if (CompareAngles) {
                Values angles{};
                for (std::int32_t i = 0; i < n; ++i) {
                    const analysis::PackedPoint p =
                        object.InnerContours[static_cast<std::size_t>(i)].Position;
                    angles[static_cast<std::size_t>(i)] =
                        util::fixedAtan2(util::pointY(p), util::pointX(p), 14);
                }
                // Equal angles keep the object's order.
                std::stable_sort(angles.begin(), angles.begin() + n);
                // gaps[j] lies between sorted angle j and its successor. Gaps do not depend on how
                // the object is turned, but the contour that comes first does, hence the search
                // over cyclic shifts below.
                Values gaps{};
                for (std::int32_t j = 0; j + 1 < n; ++j) {
                    gaps[static_cast<std::size_t>(j)] =
                        util::angleGap(angles[static_cast<std::size_t>(j)],
                                       angles[static_cast<std::size_t>(j + 1)]);
                }
                // Closes the circle from the last angle back to the first; with n = 1 it is the
                // one gap, taken from the angle to itself.
                gaps[static_cast<std::size_t>(n - 1)] =
                    util::angleGap(angles[static_cast<std::size_t>(n - 1)], angles[0]);

                // -1 means that no shift fits yet; the search stops at the smallest shift that
                // does. For n = 3 and s = 1, template gaps 0, 1, 2 are held against object gaps 1,
                // 2, 0.
                std::int32_t shift = -1;
                for (std::int32_t s = 0; s < n && shift < 0; ++s) {
                    bool fits = true;
                    for (std::int32_t k = 0; k < n && fits; ++k) {
                        const std::int64_t gap = gaps[static_cast<std::size_t>((s + k) % n)];
                        fits = std::llabs(std::int64_t{templ.Angle[static_cast<std::size_t>(k)]} -
                                          gap) <= AnglesMaxDiff;
                    }
                    if (fits) {
                        shift = s;
                    }
                }
                if (shift < 0) {
                    result.matched = false;
                    return;
                }
                if (CorrectRotation) {
                    // angles[shift] is the object's counterpart of the template's first contour.
                    // Subtracting the descriptor's rotation leaves what must be added to that
                    // rotation to get the turn between the two contours: 40000 - 30000 - 8000
                    // gives 2000.
                    result.rotationCorrection = util::truncInt32(
                        std::int64_t{angles[static_cast<std::size_t>(shift)]} -
                        templ.FirstInnerContourAngle - object.FourierDescriptor.Rotation);
                }
            }
        }
    }

    const std::int32_t direct =
        descriptorDistance(object.FourierDescriptor, templ.FourierDescriptor);
    const std::int32_t turned =
        descriptorDistance(object.FourierDescriptor, templ.FourierDescriptorRotated);
    result.error = turned < direct ? turned : direct;
    // An error equal to MaxError is still accepted. The error stays in the result even when the
    // match is refused.
    if (MaxError < result.error) {
        result.matched = false;
    }
    // With CorrectRotation set the half turn is left out, so a correction found by the shift
    // search is not overwritten.
    if (turned < direct && !CorrectRotation) {
        result.rotationCorrection = util::PiQ15;
    }
}

std::unique_ptr<Comparator> AdvancedComparator::clone() const
{
    return std::make_unique<AdvancedComparator>(*this);
}

} // namespace quorva::database::comparators
