/*
 * Matches an object by its outline alone, taking the smaller of two descriptor distances. The
 * descriptor that wins also decides the rotation correction, so error and correction belong to the
 * same orientation.
 */
#include "vision/database/comparators/StereoComparator.h"

#include "vision/analysis/FrameObject.h"
#include "vision/database/Template.h"
#include "vision/database/comparators/DescriptorDistance.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database::comparators {

bool StereoComparator::copyParameters(const Comparator& parameters)
{
    // Another comparator type gives null here, and MaxError is then left unchanged.
    const auto* other = dynamic_cast<const StereoComparator*>(&parameters);
    if (other == nullptr) {
        return false;
    }
    MaxError = other->MaxError;
    return true;
}

void StereoComparator::compare(ComparisonResult& result, const analysis::FrameObject& object,
                               const Template& templ) const
{
    const std::int32_t direct =
        descriptorDistance(object.FourierDescriptor, templ.FourierDescriptor);
    const std::int32_t turned =
        descriptorDistance(object.FourierDescriptor, templ.FourierDescriptorRotated);
    // A tie keeps the unturned descriptor.
    if (turned < direct) {
        // With turned = 4000 and direct = 9000 the error is 4000 and the correction is pi in Q15.
        result.error = turned;
        result.rotationCorrection = util::PiQ15;
    } else {
        result.error = direct;
        result.rotationCorrection = 0;
    }
    // The limit itself is accepted; error and correction are filled in for a refused object too.
    result.matched = MaxError >= result.error;
}

std::unique_ptr<Comparator> StereoComparator::clone() const
{
    return std::make_unique<StereoComparator>(*this);
}

} // namespace quorva::database::comparators
