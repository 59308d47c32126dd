#pragma once

#include <cstdint>

namespace quorva::analysis {
class FrameObject;
} // namespace quorva::analysis

namespace quorva::database {

struct Template;

// Learns a template from a frame object: the outline and up to 100 inner contours turned into
// the orientation of the outline's descriptor, the descriptor as learned and turned by a half
// turn, and the inner-contour features (sorted lengths, sorted distances from the centre, angle
// gaps from the smallest angle on) that the AdvancedComparator compares. Every field of
// templ is overwritten. O(15 * points + n log n) for n inner contours.
void learnTemplate(Template& templ, std::int32_t id, const analysis::FrameObject& object);

} // namespace quorva::database
