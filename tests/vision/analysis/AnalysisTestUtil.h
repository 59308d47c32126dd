#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/Scene.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/util/FixedPoint.h"

namespace quorva::test {

// One outline as the extractor reported it.
struct TracedContour {
    bool inner = false;
    bool truncated = false;
    std::vector<analysis::PackedPoint> points; // absolute Q14
};

// Q14 points as continuous pixel positions of the scene.
inline std::vector<Vec2> toPixels(const Scene& scene, const std::vector<analysis::PackedPoint>& pts)
{
    std::vector<Vec2> out;
    for (const analysis::PackedPoint p : pts) {
        out.push_back(scene.fromQ14(util::pointX(p), util::pointY(p)));
    }
    return out;
}

// Q14 points as doubles in units of half the image width.
inline std::vector<Vec2> toUnits(const std::vector<analysis::PackedPoint>& pts)
{
    std::vector<Vec2> out;
    for (const analysis::PackedPoint p : pts) {
        out.push_back(Vec2{util::pointX(p) / 16384.0, util::pointY(p) / 16384.0});
    }
    return out;
}

} // namespace quorva::test
