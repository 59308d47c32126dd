#pragma once

#include <QColor>

namespace dolvane::tasks::painting {

// The three colours an object is drawn in: gradient stop 0.0, gradient stop 0.6 and outline.
struct ColourTriple {
    QColor light;
    QColor mid;
    QColor dark;
};

// The colours that mark an object as unmatched, matched or clipped, each in its normal,
// highlighted and selected emphasis. Built during start-up, read-only afterwards. Clipped
// objects in normal emphasis are filled half as opaque as the others.
namespace colours {
extern const ColourTriple UnmatchedNormal;
extern const ColourTriple UnmatchedHighlighted;
extern const ColourTriple UnmatchedSelected;
extern const ColourTriple MatchedNormal;
extern const ColourTriple MatchedHighlighted;
extern const ColourTriple MatchedSelected;
extern const ColourTriple ClippedNormal;
extern const ColourTriple ClippedHighlighted;
extern const ColourTriple ClippedSelected;
} // namespace colours

// The triple of an object's state: clipped wins over matched; selected over highlighted.
const ColourTriple& objectColours(bool clipped, bool matched, bool highlighted, bool selected);

void copyColourTriple(ColourTriple& destination, const ColourTriple& source);

} // namespace dolvane::tasks::painting
