/*
 * Defines the colour triples for the object states and picks one from four flags. The flags are
 * tested in a fixed order, so contradictory combinations still give exactly one triple, returned
 * by reference to a constant.
 */
#include "configclient/tasks/painting/ColourTriple.h"

namespace dolvane::tasks::painting {

namespace colours {
const ColourTriple UnmatchedNormal{QColor(220, 220, 255, 196), QColor(130, 130, 255, 196),
                                   QColor(0, 0, 100, 196)};
const ColourTriple UnmatchedHighlighted{QColor(240, 220, 250, 196), QColor(200, 120, 250, 196),
                                        QColor(0, 0, 100, 196)};
const ColourTriple UnmatchedSelected{QColor(255, 200, 240, 196), QColor(200, 50, 240, 196),
                                     QColor(0, 0, 100, 196)};
const ColourTriple MatchedNormal{QColor(200, 220, 190, 196), QColor(85, 150, 90, 196),
                                 QColor(0, 100, 0, 196)};
const ColourTriple MatchedHighlighted{QColor(200, 220, 175, 196), QColor(110, 195, 85, 196),
                                      QColor(0, 100, 0, 196)};
const ColourTriple MatchedSelected{QColor(215, 255, 175, 196), QColor(120, 225, 35, 196),
                                   QColor(0, 100, 0, 196)};
// Alpha 98 is half of 196, but only in the two fill colours; the outline keeps 196. Highlighting a
// clipped object therefore changes opacity, not hue.
const ColourTriple ClippedNormal{QColor(255, 220, 220, 98), QColor(250, 80, 100, 98),
                                 QColor(175, 0, 0, 196)};
const ColourTriple ClippedHighlighted{QColor(255, 220, 220, 196), QColor(250, 80, 100, 196),
                                      QColor(175, 0, 0, 196)};
const ColourTriple ClippedSelected{QColor(255, 220, 220, 196), QColor(250, 80, 150, 196),
                                   QColor(175, 0, 0, 196)};
} // namespace colours

// With clipped, matched and highlighted all set, the first branch returns ClippedHighlighted and
// matched is never looked at. The reference stays valid until the program ends.
const ColourTriple& objectColours(bool clipped, bool matched, bool highlighted, bool selected)
{
    using namespace colours;
    if (clipped) {
        return selected ? ClippedSelected : (highlighted ? ClippedHighlighted : ClippedNormal);
    }
    if (matched) {
        return selected ? MatchedSelected : (highlighted ? MatchedHighlighted : MatchedNormal);
    }
    return selected ? UnmatchedSelected : (highlighted ? UnmatchedHighlighted : UnmatchedNormal);
}

// Gives the caller a triple of its own to alter, as the shared constants cannot be changed.
void copyColourTriple(ColourTriple& destination, const ColourTriple& source)
{
    destination.light = source.light;
    destination.mid = source.mid;
    destination.dark = source.dark;
}

} // namespace dolvane::tasks::painting
