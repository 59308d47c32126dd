/*
 * Copies a frame so that the copy's pooled outlines refer to its own point pool and not to the
 * source's. Each object in use is first assigned as a whole, then its outer outline and inner
 * contours are pointed at the same offsets in the new pool.
 */
#include "vision/analysis/Frame.h"

namespace quorva::analysis {

Frame::Frame(const Frame& other)
{
    *this = other;
}

Frame& Frame::operator=(const Frame& other)
{
    if (this == &other) {
        return *this;
    }
    ElapsedTime1stRun = other.ElapsedTime1stRun;
    ElapsedTime2ndRun = other.ElapsedTime2ndRun;
    PointPool = other.PointPool;
    PointPoolUsed = other.PointPoolUsed;
    std::int16_t objects = other.ObjectCount;
    // A count outside the array is clamped before it bounds the loop: -1 becomes 0, 30 becomes 25.
    objects = objects < 0 ? 0 : (objects > MaxObjects ? MaxObjects : objects);
    ObjectCount = objects;
    for (std::int16_t i = 0; i < objects; ++i) {
        const FrameObject& from = other.Objects[static_cast<std::size_t>(i)];
        FrameObject& to = Objects[static_cast<std::size_t>(i)];
        to = from;
        rebase(other, from.Polygon, to.Polygon);
        // Uses the target's count, which the object assignment has already clamped.
        for (std::int32_t j = 0; j < to.InnerContourCount; ++j) {
            rebase(other, from.InnerContours[static_cast<std::size_t>(j)],
                   to.InnerContours[static_cast<std::size_t>(j)]);
        }
    }
    LastObjectCount = other.LastObjectCount;
    LastObjectIDs = other.LastObjectIDs;
    LastObjectPositions = other.LastObjectPositions;
    LastObjectRotations = other.LastObjectRotations;
    Cuts = other.Cuts;
    BrokenUp = other.BrokenUp;
    ReAnalyzed = other.ReAnalyzed;
    return *this;
}

bool Frame::inPool(const PackedPoint* points) const
{
    // Compared as addresses: the pointer may belong to any other allocation.
    const auto address = reinterpret_cast<std::uintptr_t>(points);
    const auto begin = reinterpret_cast<std::uintptr_t>(PointPool.data());
    const auto end = reinterpret_cast<std::uintptr_t>(PointPool.data() + PointPool.size());
    // The end is exclusive, so a pointer just past the last point is not in the pool.
    return address >= begin && address < end;
}

void Frame::rebase(const Frame& source, const Polygon& from, Polygon& to)
{
    // The copy made by the object's assignment is replaced by the same place in this pool.
    if (from.points != nullptr && source.inPool(from.points)) {
        const std::ptrdiff_t offset = from.points - source.PointPool.data();
        // An outline running past the pool's end keeps the copy from the assignment: at offset
        // 1000, 24 points fit and 25 do not.
        if (offset + from.count <= PointPoolSize) {
            to.borrow(PointPool.data() + offset, from.count);
        }
    }
}

} // namespace quorva::analysis
