#pragma once

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

// XML of the analysed frame and its matchings, as the clients keep them (frame record entries,
// test projects). Writers put the record's children into the current element; readers read them
// with strict numbers into a record of their own and commit it to the target only when the whole
// record has been read and checked, so a damaged or hostile document is a SerializationException
// that leaves the target as it was.
namespace quorva::io::serialization {

// Frame; its fields: describe(Frame) in FrameFields.h. O(points).
void writeFrame(XmlWriter& writer, const analysis::Frame& frame);
// The read outlines own their points.
void readFrame(XmlReader& reader, analysis::Frame& target);

// Matchings; their fields: describe(Matchings) in FrameFields.h.
void writeMatchings(XmlWriter& writer, const database::Matchings& matchings);
void readMatchings(XmlReader& reader, database::Matchings& target);

} // namespace quorva::io::serialization
