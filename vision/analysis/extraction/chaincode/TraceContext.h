#pragma once

#include <array>
#include <cstdint>

#include "vision/analysis/PackedPoint.h"

namespace quorva::analysis::extraction::chaincode {

// Working record of one contour trace. Positions are Q28 (one unit is half the image width),
// held in 64 bits so that no image shape can overflow them; vertices are narrowed to Q14 when
// they are written.
struct TraceContext {
    // Length of a straight and of a diagonal step, Q28.
    std::int64_t step = 0;
    std::int64_t diagonalStep = 0;
    // Position change of one step in each chain-code direction, Q28.
    std::array<std::int64_t, 8> dx{};
    std::array<std::int64_t, 8> dy{};

    // Current position, Q28.
    std::int64_t x = 0;
    std::int64_t y = 0;

    // Output of readPolygon.
    PackedPoint* points = nullptr;
    std::int32_t* count = nullptr;
    std::int32_t capacity = 0;
    bool truncated = false;

    // Run state: the pending run's direction (255: none) and length.
    std::uint8_t lastDirection = 255;
    std::uint16_t lastRunLength = 0;
    bool pending = false;

    // Length-weighted sums of measuring (twice the step midpoints times their lengths, Q15) and
    // the summed length (Q15).
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
    std::int64_t length = 0;
};

} // namespace quorva::analysis::extraction::chaincode
