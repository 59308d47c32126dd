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

// Fourier descriptor; its fields: describe(FourierDescriptor) in GeometryFields.h.
void writeFourierDescriptor(BinaryWriter& writer, const analysis::FourierDescriptor& descriptor);
analysis::FourierDescriptor readFourierDescriptor(BinaryReader& reader);

} // namespace quorva::io::serialization
