#pragma once

#include "vision/analysis/FourierDescriptor.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/analysis/Polygon.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"

// Binary bodies of the shapes shared by templates and frames.
namespace quorva::io::serialization {

// Packed point: i16 x, i16 y (4 bytes).
void writePoint(BinaryWriter& writer, analysis::PackedPoint point);
analysis::PackedPoint readPoint(BinaryReader& reader);

// Outline; its fields: describe(Polygon) in GeometryFields.h.
void writePolygon(BinaryWriter& writer, const analysis::Polygon& polygon);
analysis::Polygon readPolygon(BinaryReader& reader);

// Fourier descriptor: count i32 (15), 15 coefficients (i16 re, i16 im each), Rotation i32,
// PolygonLength i32 (72 bytes). Any count but 15 is a SerializationException.
void writeFourierDescriptor(BinaryWriter& writer, const analysis::FourierDescriptor& descriptor);
analysis::FourierDescriptor readFourierDescriptor(BinaryReader& reader);

} // namespace quorva::io::serialization
