/*
 * Joins the binary visitors to the field lists of the configuration records. Each function wraps
 * the caller's writer or reader in a short-lived BinaryOut or BinaryIn, which runs the describe
 * function of the record's type. The layouts therefore live in ConfigurationFields.h, and a change
 * there alters the write and the read together.
 */
#include "vision/io/serialization/ConfigurationBody.h"

#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/ConfigurationFields.h"

namespace quorva::io::serialization {

void writeCameraConfig(BinaryWriter& writer, const camera::CameraConfig& config)
{
    // Fields go out one by one, so an exception midway leaves the earlier ones already written.
    BinaryOut(writer).write(config);
}

camera::CameraConfig readCameraConfig(BinaryReader& reader)
{
    // The record type has to be named, as no argument tells read which description to run.
    return BinaryIn(reader).read<camera::CameraConfig>();
}

void writeAnalyzerConfig(BinaryWriter& writer, const analysis::AnalyzerConfig& config)
{
    BinaryOut(writer).write(config);
}

analysis::AnalyzerConfig readAnalyzerConfig(BinaryReader& reader)
{
    return BinaryIn(reader).read<analysis::AnalyzerConfig>();
}

void writeBreakupConfig(BinaryWriter& writer, const breakup::BreakupConfig& config)
{
    BinaryOut(writer).write(config);
}

breakup::BreakupConfig readBreakupConfig(BinaryReader& reader)
{
    return BinaryIn(reader).read<breakup::BreakupConfig>();
}

void writeTransform(BinaryWriter& writer, const database::Transform& transform)
{
    BinaryOut(writer).write(transform);
}

database::Transform readTransform(BinaryReader& reader)
{
    return BinaryIn(reader).read<database::Transform>();
}

void writeDatabaseConfig(BinaryWriter& writer, const database::DatabaseConfig& config)
{
    // Carries the comparator's name but not its parameters; those are written by the description
    // of DatabaseContents.
    BinaryOut(writer).write(config);
}

database::DatabaseConfig readDatabaseConfig(BinaryReader& reader)
{
    return BinaryIn(reader).read<database::DatabaseConfig>();
}

} // namespace quorva::io::serialization
