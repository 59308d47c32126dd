#pragma once

#include "vision/database/Comparator.h"
#include "vision/util/Factory.h"
#include "vision/util/Singleton.h"

namespace quorva::database {

// Registry of the comparators: 0 "Outer and inner contours" (AdvancedComparator) and
// 1 "Outer contours" (StereoComparator). A new comparator has its default parameters.
class ComparatorFactory : public util::Singleton<ComparatorFactory>,
                          public util::Factory<Comparator> {
public:
    static constexpr const char* AdvancedName = "Outer and inner contours";
    static constexpr const char* StereoName = "Outer contours";

    static ComparatorFactory& singleton();

private:
    ComparatorFactory();
};

} // namespace quorva::database
