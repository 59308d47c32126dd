#include "vision/io/serialization/ConfigurationBody.h"

#include "vision/analysis/extraction/PolygonExtractorFactory.h"
#include "vision/camera/CameraFactory.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/io/serialization/BinaryIn.h"
#include "vision/io/serialization/BinaryOut.h"
#include "vision/io/serialization/ConfigurationFields.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/logging/LogText.h"

#include <string>

namespace quorva::io::serialization {

namespace {

void writeSide(BinaryWriter& writer, const analysis::ClippingFrameSide& side)
{
    writer.writeInt16(side.Size);
    writer.writeBool(side.Active);
}

analysis::ClippingFrameSide readSide(BinaryReader& reader)
{
    analysis::ClippingFrameSide side;
    side.Size = reader.readInt16();
    side.Active = reader.readBool();
    return side;
}

} // namespace

void writeCameraConfig(BinaryWriter& writer, const camera::CameraConfig& config)
{
    BinaryOut(writer).write(config);
}

camera::CameraConfig readCameraConfig(BinaryReader& reader)
{
    return BinaryIn(reader).read<camera::CameraConfig>();
}

void writeAnalyzerConfig(BinaryWriter& writer, const analysis::AnalyzerConfig& config)
{
    writer.writeString(entryName(config.implementation));
    writer.writeInt32(config.MinPolygonSize);
    writer.writeInt32(config.MaxPolygonSize);
    writer.writeInt16(config.MaxPolygonError);
    writer.writeBool(config.AllowNestedObjects);
    writer.writeBool(config.PerformLensCorrection);
    for (const std::int32_t k : config.LensCorrectionParams.K1) {
        writer.writeInt32(k);
    }
    writeSide(writer, config.ClippingFrame.Top);
    writeSide(writer, config.ClippingFrame.Right);
    writeSide(writer, config.ClippingFrame.Bottom);
    writeSide(writer, config.ClippingFrame.Left);
    writer.writeInt16(config.ROI.X);
    writer.writeInt16(config.ROI.Y);
    writer.writeInt16(config.ROI.Width);
    writer.writeInt16(config.ROI.Height);
}

analysis::AnalyzerConfig readAnalyzerConfig(BinaryReader& reader)
{
    analysis::AnalyzerConfig config;
    config.implementation = findEntry(analysis::extraction::PolygonExtractorFactory::singleton(),
                                      reader.readString(), "polygon extractor");
    config.MinPolygonSize = reader.readInt32();
    config.MaxPolygonSize = reader.readInt32();
    config.MaxPolygonError = reader.readInt16();
    config.AllowNestedObjects = reader.readBool();
    config.PerformLensCorrection = reader.readBool();
    for (std::int32_t& k : config.LensCorrectionParams.K1) {
        k = reader.readInt32();
    }
    config.ClippingFrame.Top = readSide(reader);
    config.ClippingFrame.Right = readSide(reader);
    config.ClippingFrame.Bottom = readSide(reader);
    config.ClippingFrame.Left = readSide(reader);
    config.ROI.X = reader.readInt16();
    config.ROI.Y = reader.readInt16();
    config.ROI.Width = reader.readInt16();
    config.ROI.Height = reader.readInt16();
    return config;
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
    BinaryOut(writer).write(config);
}

database::DatabaseConfig readDatabaseConfig(BinaryReader& reader)
{
    return BinaryIn(reader).read<database::DatabaseConfig>();
}

} // namespace quorva::io::serialization
