#pragma once

#include <cstdint>

#include "vision/analysis/ClippingFrameConfig.h"
#include "vision/analysis/LensCorrection.h"
#include "vision/analysis/RegionOfInterest.h"
#include "vision/analysis/extraction/PolygonExtractorFactory.h"

namespace quorva::analysis {

// Settings of the analyzer (record of SetAnalyzerConfig and of the "Analyzer" section).
struct AnalyzerConfig {
    using Entry = extraction::PolygonExtractorFactory::Implementation;

    // Polygon extractor to use; travels by its name. Default: the factory's first entry.
    const Entry* implementation = extraction::PolygonExtractorFactory::singleton().first();
    // Outline lengths accepted as objects and inner contours, Q15 (bounds inclusive).
    std::int32_t MinPolygonSize = 1550;  // 0.047
    std::int32_t MaxPolygonSize = 60000; // 1.83
    // Largest distance of a dropped vertex from the simplified outline, Q15.
    std::int16_t MaxPolygonError = 16384; // 0.5
    // Keep outlines whose centre lies inside an earlier object of the same image.
    bool AllowNestedObjects = false;
    bool PerformLensCorrection = true;
    analysis::LensCorrection LensCorrectionParams;
    ClippingFrameConfig ClippingFrame;
    RegionOfInterest ROI;
};

} // namespace quorva::analysis
