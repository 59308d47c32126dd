#pragma once

#include "vision/analysis/AnalyzerConfig.h"
#include "vision/breakup/BreakupConfig.h"
#include "vision/camera/CameraConfig.h"
#include "vision/database/DatabaseConfig.h"
#include "vision/database/Transform.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"

// Binary bodies of the components' configuration records. Readers start from the record's
// defaults and return the whole record only when every field was read; a factory name that no
// entry has is a SerializationException.
namespace quorva::io::serialization {

// Camera configuration; its fields: describe(CameraConfig) in ConfigurationFields.h.
void writeCameraConfig(BinaryWriter& writer, const camera::CameraConfig& config);
camera::CameraConfig readCameraConfig(BinaryReader& reader);

// Analyzer configuration; its fields: describe(AnalyzerConfig) in ConfigurationFields.h.
void writeAnalyzerConfig(BinaryWriter& writer, const analysis::AnalyzerConfig& config);
analysis::AnalyzerConfig readAnalyzerConfig(BinaryReader& reader);

// Polygon divider configuration; its fields: describe(BreakupConfig) in ConfigurationFields.h.
void writeBreakupConfig(BinaryWriter& writer, const breakup::BreakupConfig& config);
breakup::BreakupConfig readBreakupConfig(BinaryReader& reader);

// Transform; its fields: describe(Transform) in ConfigurationFields.h.
void writeTransform(BinaryWriter& writer, const database::Transform& transform);
database::Transform readTransform(BinaryReader& reader);

// Database configuration; its fields: describe(DatabaseConfig) in ConfigurationFields.h.
void writeDatabaseConfig(BinaryWriter& writer, const database::DatabaseConfig& config);
database::DatabaseConfig readDatabaseConfig(BinaryReader& reader);

} // namespace quorva::io::serialization
