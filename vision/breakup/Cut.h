#pragma once

#include <cstdint>

namespace quorva::breakup {

// One cut of the polygon divider across the neck of an outline: the chord from vertex
// Point1Index to vertex Point2Index of object ObjectIndex. The points are absolute packed Q14
// image points (x low, y high).
struct Cut {
    std::int32_t Point1 = 0;
    std::int32_t Point1Index = -1;
    std::int32_t Point2 = 0;
    std::int32_t Point2Index = -1;
    std::int32_t ObjectIndex = -1;
};

} // namespace quorva::breakup
