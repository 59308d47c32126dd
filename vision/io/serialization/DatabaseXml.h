#pragma once

#include "vision/database/Template.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

// XML of templates and of the template database section.
namespace quorva::io::serialization {

// The children of "Template": ID, GripPoint (x, y Q15), GripHeight, GripRotation, Rotation,
// Height (Q15), Polygon, InnerContours (ConsiderInnerContours, InnerContourCount, per contour
// InnerContour holding its Polygon followed by IsActive, Length Q15, Distance Q28, Angle Q15;
// then FirstInnerContourAngle Q15), FourierDescriptor, FourierDescriptorRotated.
void writeTemplate(XmlWriter& writer, const database::Template& templ);
// InnerContourCount must lie in 0..100.
database::Template readTemplate(XmlReader& reader);

// The database section: Configuration (ComparatorName, Transform), a Comparator element for
// the two known comparators (chosen by the comparator object's type), TemplateCount, the
// Template elements.
void writeDatabaseSection(XmlWriter& writer, const DatabaseContents& contents);
// Reads and checks the whole section (TemplateCount 0..32) into a record of its own; commit it
// with DatabaseContents::applyTo. The Comparator element is expected for the comparator named
// in the section.
DatabaseContents readDatabaseSection(XmlReader& reader);

} // namespace quorva::io::serialization
