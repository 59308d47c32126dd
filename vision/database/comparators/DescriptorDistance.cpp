/*
 * Adds up the squared coefficient differences of two descriptors, leaving out order 0 so that an
 * object's place in the image does not affect the result.
 */
#include "vision/database/comparators/DescriptorDistance.h"

#include "vision/analysis/Limits.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database::comparators {

std::int32_t descriptorDistance(const analysis::FourierDescriptor& object,
                                const analysis::FourierDescriptor& templ)
{
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < analysis::CoefficientCount; ++i) {
        if (i == analysis::MaxOrder) {
            continue; // order 0 is the position, not the shape
        }
        const auto k = static_cast<std::size_t>(i);
        const std::int64_t dre = std::int64_t{util::complexReal(object.coefficients[k])} -
                                 util::complexReal(templ.coefficients[k]);
        const std::int64_t dim = std::int64_t{util::complexImag(object.coefficients[k])} -
                                 util::complexImag(templ.coefficients[k]);
        sum += dre * dre + dim * dim; // at most 14 * 2 * 65535^2, far inside int64
    }
    // Q15 differences squared give Q30: a single difference of 3000 and 1000 yields 10000000, just
    // under the comparators' default MaxError of 10737418, while 30000 and 40000 yield 2500000000
    // and saturate.
    return sum > util::Int32Max ? util::Int32Max : static_cast<std::int32_t>(sum);
}

} // namespace quorva::database::comparators
