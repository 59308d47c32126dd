/*
 * Builds the comparator registry once, on the first call of singleton(), and hands out that same
 * instance afterwards.
 */
#include "vision/database/ComparatorFactory.h"

#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"

namespace quorva::database {

namespace {
constexpr const char* Description =
    "Compares the sum of squared differences between the frequencies of the fourier descriptors.";
}

ComparatorFactory& ComparatorFactory::singleton()
{
    static ComparatorFactory factory;
    return factory;
}

ComparatorFactory::ComparatorFactory()
{
    // Registration order sets the indices 0 and 1, and Database starts with the first entry.
    registerImplementation<comparators::AdvancedComparator>(AdvancedName, Description);
    registerImplementation<comparators::StereoComparator>(StereoName, Description);
}

} // namespace quorva::database
