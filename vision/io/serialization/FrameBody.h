#pragma once

#include <memory>

#include "vision/analysis/Frame.h"
#include "vision/analysis/FrameObject.h"
#include "vision/breakup/Cut.h"
#include "vision/database/Matching.h"
#include "vision/database/Matchings.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"

// Binary bodies of the analysed frame and its matchings.
namespace quorva::io::serialization {

// Cut; its fields: describe(Cut) in FrameFields.h.
void writeCut(BinaryWriter& writer, const breakup::Cut& cut);
breakup::Cut readCut(BinaryReader& reader);

// Frame object; its fields: describe(FrameObject) in FrameFields.h.
void writeFrameObject(BinaryWriter& writer, const analysis::FrameObject& object);
// Into target, whose outlines become owned copies; target is changed only when the whole
// object was read.
void readFrameObject(BinaryReader& reader, analysis::FrameObject& target);

// Frame; its fields: describe(Frame) in FrameFields.h.
void writeFrame(BinaryWriter& writer, const analysis::Frame& frame);
// A new frame whose outlines own their vertices (the point pool stays unused).
std::unique_ptr<analysis::Frame> readFrame(BinaryReader& reader);

// Matching; its fields: describe(Matching) in FrameFields.h.
void writeMatching(BinaryWriter& writer, const database::Matching& matching);
database::Matching readMatching(BinaryReader& reader);

// Matchings; its fields: describe(Matchings) in FrameFields.h.
void writeMatchings(BinaryWriter& writer, const database::Matchings& matchings);
database::Matchings readMatchings(BinaryReader& reader);

} // namespace quorva::io::serialization
