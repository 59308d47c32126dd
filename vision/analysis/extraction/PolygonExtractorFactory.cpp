/*
 * Gives the process one registry of polygon extractors, created on the first call of singleton(),
 * whose constructor registers the software extractor before a caller can use the registry.
 */
#include "vision/analysis/extraction/PolygonExtractorFactory.h"

#include "vision/analysis/extraction/chaincode/SoftwarePolygonExtractor.h"

namespace quorva::analysis::extraction {

PolygonExtractorFactory& PolygonExtractorFactory::singleton()
{
    static PolygonExtractorFactory instance;
    return instance;
}

PolygonExtractorFactory::PolygonExtractorFactory()
{
    registerImplementation<chaincode::SoftwarePolygonExtractor>("SoftwarePolygonExtractor",
                                                                "No Description");
}

} // namespace quorva::analysis::extraction
