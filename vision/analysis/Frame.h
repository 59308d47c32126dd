#pragma once

#include <array>
#include <cstdint>

#include "vision/analysis/FrameObject.h"
#include "vision/analysis/Limits.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/breakup/Cuts.h"

namespace quorva::analysis {

// The result of analysing one image and the working record of the pipeline: the analyzer fills
// it, the database reads it, the divider cuts objects in it and the analyzer recomputes it. Its
// outlines take their vertices from PointPool, so analysing allocates nothing. Objects at or
// beyond ObjectCount are stale.
class Frame {
public:
    // Microseconds of the first analysis of the image.
    std::int64_t ElapsedTime1stRun = 0;
    // Microseconds of the recomputation after cuts; set only when the frame was broken up.
    std::int64_t ElapsedTime2ndRun = 0;
    std::array<PackedPoint, PointPoolSize> PointPool{};
    std::int32_t PointPoolUsed = 0;
    std::array<FrameObject, MaxObjects> Objects;
    std::int16_t ObjectCount = 0;
    // Count, IDs, outline positions and descriptor rotations of the previous image's objects.
    std::int16_t LastObjectCount = 0;
    std::array<std::int32_t, MaxObjects> LastObjectIDs{};
    std::array<PackedPoint, MaxObjects> LastObjectPositions{};
    std::array<std::int32_t, MaxObjects> LastObjectRotations{};
    breakup::Cuts Cuts;
    // The divider cut at least one object.
    bool BrokenUp = false;
    // The frame has passed the divider once.
    bool ReAnalyzed = false;

    Frame() = default;
    // Copies every field. Outlines that borrow from the source's pool borrow from the copy's
    // pool at the same place; other outlines are copied into owned vertices.
    Frame(const Frame& other);
    Frame& operator=(const Frame& other);

    // Whether points lies inside this frame's pool.
    bool inPool(const PackedPoint* points) const;

private:
    void rebase(const Frame& source, const Polygon& from, Polygon& to);
};

} // namespace quorva::analysis
