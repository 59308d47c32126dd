#pragma once

#include "vision/analysis/extraction/PolygonExtractor.h"
#include "vision/util/Factory.h"
#include "vision/util/Singleton.h"

namespace quorva::analysis::extraction {

// Registry of the polygon extractors: "SoftwarePolygonExtractor" ("No Description"), id 0.
class PolygonExtractorFactory : public util::Singleton<PolygonExtractorFactory>,
                                public util::Factory<PolygonExtractor> {
public:
    static PolygonExtractorFactory& singleton();

private:
    PolygonExtractorFactory();
};

} // namespace quorva::analysis::extraction
