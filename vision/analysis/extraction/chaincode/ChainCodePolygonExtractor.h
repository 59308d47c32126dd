#pragma once

#include "vision/analysis/extraction/PolygonExtractor.h"

namespace quorva::analysis::extraction::chaincode {

// Base of the extractors that follow contours with an 8-neighbour chain code.
class ChainCodePolygonExtractor : public PolygonExtractor {};

} // namespace quorva::analysis::extraction::chaincode
