#pragma once

#include <cstdint>

#include "vision/analysis/PackedPoint.h"
#include "vision/analysis/RegionOfInterest.h"

namespace quorva::image {
class Image;
}

namespace quorva::analysis::extraction {

// Turns a binarized image into outline polygons, one contour at a time, in the scan order of the
// contours' start pixels. Use: begin, then readPolygon / nextContourPosition / skip while
// hasMore, then end. Implementations come from PolygonExtractorFactory.
class PolygonExtractor {
public:
    virtual ~PolygonExtractor() = default;

    // Prepares the region of interest of the binarized image (one channel) and finds the first
    // contour. The outermost ring of the region is cleared in the image itself, so outlines
    // never touch the region's border. maxError (Q15) bounds the distance of a dropped vertex
    // from the simplified outline. Throws quorva::Exception before anything changes:
    // "Cannot compress color images." for a colour image, and another text for an empty image
    // or one narrower or lower than 3 pixels.
    virtual void begin(image::Image& binarized, const RegionOfInterest& roi,
                       std::int16_t maxError) = 0;
    // Ends the pass; later calls report no contours.
    virtual void end() = 0;
    // Traces the current contour without output, gives its length-weighted centre (packed Q14)
    // and length (Q15), either may be null, and moves to the next contour. False when no
    // contour is left or the extractor is not active.
    virtual bool nextContourPosition(PackedPoint* position, std::int32_t* length) = 0;
    // Traces the current contour into points (absolute packed Q14, closed: the last vertex
    // repeats the first when the trace completed), sets count and moves to the next contour.
    // False when no contour is left, the extractor is not active or capacity is not positive.
    virtual bool readPolygon(PackedPoint* points, std::int32_t& count, std::int32_t capacity) = 0;
    // Traces the current contour (marking it visited) without output and moves on.
    virtual bool skip() = 0;
    // Whether a contour is left.
    virtual bool hasMore() const = 0;
    // Whether the current contour is the inner contour of a hole.
    virtual bool isInner() const = 0;
    // Whether the last readPolygon ran out of capacity and cut the outline short.
    virtual bool isTruncated() const = 0;
};

} // namespace quorva::analysis::extraction
