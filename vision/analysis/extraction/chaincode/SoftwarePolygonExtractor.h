#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vision/analysis/extraction/chaincode/ChainCodePolygonExtractor.h"
#include "vision/analysis/extraction/chaincode/TraceContext.h"

namespace quorva::analysis::extraction::chaincode {

// Chain-code polygon extractor on a one-bit-per-pixel copy of the region of interest.
//
// Contour starts are found in scan order, a word at a time: an unvisited object pixel whose
// upper neighbour is background starts an outer contour, one whose lower neighbour is
// background an inner contour. Each contour is followed with an 8-neighbour chain code until
// the start pixel is entered again with the first move repeated, so an object whose start
// pixel joins two parts (an inverted V) is traced as one outline. Runs of equal moves become
// vertices, and the vertex list is thinned with a maximum-error test.
//
// A hole whose upper wall is one pixel thick is not reported as an inner contour: the outer trace
// has visited every pixel directly above it, so none of them can start the hole's contour. The
// pixels directly below such a hole have background above them and start a contour of their
// own, reported as an outer contour around the hole; the analyzer drops it as nested unless
// nested objects are allowed.
class SoftwarePolygonExtractor : public ChainCodePolygonExtractor {
public:
    SoftwarePolygonExtractor() = default;

    void begin(image::Image& binarized, const RegionOfInterest& roi,
               std::int16_t maxError) override;
    void end() override;
    bool nextContourPosition(PackedPoint* position, std::int32_t* length) override;
    bool readPolygon(PackedPoint* points, std::int32_t& count, std::int32_t capacity) override;
    bool skip() override;
    bool hasMore() const override;
    bool isInner() const override { return m_inner; }
    bool isTruncated() const override { return m_truncated; }

    // The region actually analysed by the last begin, after normalisation.
    RegionOfInterest region() const;

    // Thins points[start, start + count): drops vertices that lie no further than half of
    // maxError (Q15) from the chord of their neighbours, and returns the end index (exclusive)
    // of the thinned slice. At most O(count^2), in practice close to O(count).
    static std::int32_t simplify(PackedPoint* points, std::int32_t start, std::int32_t count,
                                 std::int16_t maxError);

private:
    struct Measure;
    struct Read;
    struct Skip;

    void packImage(const std::uint8_t* data, std::int32_t stride);
    void findNextStart();
    template <typename Sink> void trace(Sink& sink);
    void prepareContext(TraceContext& context) const;
    std::int64_t startX() const;
    std::int64_t startY() const;
    void emitRun(TraceContext& context, std::uint8_t direction, std::int32_t length) const;
    static void appendVertex(TraceContext& context);

    std::array<std::int32_t, 8> m_offsets{};
    bool m_active = false;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    std::int16_t m_roiX = 0;
    std::int16_t m_roiY = 0;
    std::int16_t m_roiWidth = 0;
    std::int16_t m_roiHeight = 0;
    std::int16_t m_bitsWidth = 0;
    std::int16_t m_bitsHeight = 0;
    // The bit images hold one row of the region per m_rowWords words (bit x of a row is pixel
    // x), with a zero row above and below and one spare word at the end, so that the rows
    // around any pixel can be read without bounds checks. Bit index of pixel (x, y):
    // (y + 1) * m_rowWords * 32 + x.
    std::int32_t m_rowWords = 0;
    std::vector<std::uint32_t> m_bits;
    std::vector<std::uint32_t> m_visited;
    std::int16_t m_maxError = 0;
    bool m_inner = false;
    bool m_truncated = false;
    // Bit index of the start pixel of the current contour, or m_scanEnd when there is none.
    std::int32_t m_scan = 0;
    std::int32_t m_scanEnd = 0; // bit index of the first pixel below the region
};

} // namespace quorva::analysis::extraction::chaincode
