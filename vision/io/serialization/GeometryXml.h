#pragma once

#include "vision/analysis/FourierDescriptor.h"
#include "vision/analysis/Polygon.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

// XML of outlines and Fourier descriptors: the children of the element that names them.
namespace quorva::io::serialization {

// Outline; its fields: describe(Polygon) in GeometryFields.h.
void writePolygon(XmlWriter& writer, const analysis::Polygon& polygon);
analysis::Polygon readPolygon(XmlReader& reader);

// The same inside an element "Polygon".
void writePolygonElement(XmlWriter& writer, const analysis::Polygon& polygon);
analysis::Polygon readPolygonElement(XmlReader& reader);

// Fourier descriptor; its fields: describe(FourierDescriptor) in GeometryFields.h.
void writeFourierDescriptor(XmlWriter& writer, const analysis::FourierDescriptor& descriptor);
analysis::FourierDescriptor readFourierDescriptor(XmlReader& reader);

} // namespace quorva::io::serialization
