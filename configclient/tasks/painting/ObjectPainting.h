#pragma once

#include <cstdint>

#include "configclient/tasks/painting/ColourTriple.h"
#include "configclient/tasks/painting/ViewPainter.h"
#include "vision/analysis/FourierDescriptor.h"
#include "vision/analysis/FrameObject.h"
#include "vision/analysis/Polygon.h"
#include "vision/breakup/Cuts.h"
#include "vision/database/Template.h"

namespace dolvane::tasks::painting {

// The object filled with the colours of its state (clipped, matched; selected, highlighted);
// with innerContours its holes are left open and the inner contours drawn dashed. An object with
// more points than the analyzer puts into a whole frame (only a reader makes one) is filled
// whole and its inner contours drawn as thin plain lines. Outlines denser than the pixels they
// cover are drawn as visibleOutline leaves them, and inner-contour lines only while the paint's
// line budget lasts. State restored.
void drawObjectArea(ViewPainter& viewPainter, const quorva::analysis::FrameObject& object,
                    bool innerContours, bool matched, bool highlighted, bool selected);

// The polygon (its Position added unless positionless) with a radial gradient from the light to
// the mid colour and a cosmetic outline in the dark colour, odd-even filled.
void fillPolygonGradient(ViewPainter& viewPainter, const ColourTriple& colours,
                         const quorva::analysis::Polygon& polygon, bool positionless);

// Inner contour `index` of the object, dashed (6, 3), dark green when matched, else dark blue,
// while the paint's line budget lasts.
void drawPolygonDashed(ViewPainter& viewPainter, const quorva::analysis::FrameObject& object,
                       std::int32_t index, bool matched);

// Every point but the last (which repeats the first) as a dot with its number in a circle.
void drawContourPoints(ViewPainter& viewPainter, const quorva::analysis::Polygon& polygon);

// The outline rebuilt from the descriptor's `count` lowest-order coefficients, filled with a
// gradient of the emphasis, with a circle at its first point.
void drawFourierOutline(ViewPainter& viewPainter,
                        const quorva::analysis::FourierDescriptor& descriptor, bool highlighted,
                        bool selected, std::int16_t count);

// The polygon's bounding box in green.
void drawBoundingRect(ViewPainter& viewPainter, const quorva::analysis::Polygon& polygon);

// The template centred on the image origin with its inner contours (active, inactive and the
// emphasised one told apart); with showGrip its orientation line, grip line and grip cross.
void renderTemplatePreview(ViewPainter& viewPainter, const quorva::database::Template& source,
                           bool showGrip, std::int32_t emphasised);

// The polygon divider's cuts as red lines with dots at both ends (at most 25).
void drawCuts(ViewPainter& viewPainter, const quorva::breakup::Cuts& cuts);

} // namespace dolvane::tasks::painting
