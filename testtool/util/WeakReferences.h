#pragma once

#include <QMetaType>
#include <memory>

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"

// Weak references to a record's data, handed from the project tree to the visualizers: they
// never keep data alive that the project has dropped.
namespace quorva::image {
using ImageWPtrConst = std::weak_ptr<const Image>;
}
namespace quorva::analysis {
using FrameWPtrConst = std::weak_ptr<const Frame>;
}
namespace quorva::database {
using MatchingsWPtrConst = std::weak_ptr<const Matchings>;
}

Q_DECLARE_METATYPE(quorva::image::ImageWPtrConst)
Q_DECLARE_METATYPE(quorva::analysis::FrameWPtrConst)
Q_DECLARE_METATYPE(quorva::database::MatchingsWPtrConst)
