#pragma once

#include "vision/analysis/AnalyzerConfig.h"
#include "vision/breakup/BreakupConfig.h"
#include "vision/camera/CameraConfig.h"
#include "vision/database/Transform.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

// XML of the components' configuration sections. Writers put the fields into the current
// element; readers start from the record's defaults and return the record only when the whole
// section has been read, so a broken section changes nothing. A factory name that no entry has
// is a SerializationException.
namespace quorva::io::serialization {

// Camera configuration; its fields: describe(CameraConfig) in ConfigurationFields.h.
void writeCameraConfig(XmlWriter& writer, const camera::CameraConfig& config);
camera::CameraConfig readCameraConfig(XmlReader& reader);

// Analyzer configuration; its fields: describe(AnalyzerConfig) in ConfigurationFields.h.
void writeAnalyzerConfig(XmlWriter& writer, const analysis::AnalyzerConfig& config);
analysis::AnalyzerConfig readAnalyzerConfig(XmlReader& reader);

// Polygon divider configuration; its fields: describe(BreakupConfig) in ConfigurationFields.h.
void writeBreakupConfig(XmlWriter& writer, const breakup::BreakupConfig& config);
breakup::BreakupConfig readBreakupConfig(XmlReader& reader);

// The children of "Transform"; its fields: describe(Transform) in ConfigurationFields.h.
void writeTransform(XmlWriter& writer, const database::Transform& transform);
database::Transform readTransform(XmlReader& reader);

} // namespace quorva::io::serialization
