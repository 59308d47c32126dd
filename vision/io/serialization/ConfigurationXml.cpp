#include "vision/io/serialization/ConfigurationXml.h"

#include "vision/analysis/extraction/PolygonExtractorFactory.h"
#include "vision/camera/CameraFactory.h"
#include "vision/io/serialization/ConfigurationFields.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/XmlIn.h"
#include "vision/io/serialization/XmlOut.h"

#include <string>

namespace quorva::io::serialization {

namespace {

const char* const SideNames[] = {"Top", "Right", "Bottom", "Left"};

} // namespace

void writeCameraConfig(XmlWriter& writer, const camera::CameraConfig& config)
{
    XmlOut(writer).write(config);
}

camera::CameraConfig readCameraConfig(XmlReader& reader)
{
    return XmlIn(reader).read<camera::CameraConfig>();
}

void writeAnalyzerConfig(XmlWriter& writer, const analysis::AnalyzerConfig& config)
{
    writer.writeString("PolygonExtractor", entryName(config.implementation));
    writer.writeFixed("MinPolygonSize", config.MinPolygonSize, 15);
    writer.writeFixed("MaxPolygonSize", config.MaxPolygonSize, 15);
    writer.writeFixed("MaxPolygonError", config.MaxPolygonError, 15);
    writer.writeBool("AllowNestedObjects", config.AllowNestedObjects);
    writer.writeBool("PerformLensCorrection", config.PerformLensCorrection);
    writer.beginElement("LensCorrectionParams");
    writer.beginElement("K1");
    writer.writeFixed("Q1", config.LensCorrectionParams.K1[0], 30);
    writer.writeFixed("Q2", config.LensCorrectionParams.K1[1], 30);
    writer.writeFixed("Q3", config.LensCorrectionParams.K1[2], 30);
    writer.writeFixed("Q4", config.LensCorrectionParams.K1[3], 30);
    writer.endElement();
    writer.endElement();
    writer.beginElement("ClippingFrame");
    const analysis::ClippingFrameSide* sides[] = {
        &config.ClippingFrame.Top, &config.ClippingFrame.Right, &config.ClippingFrame.Bottom,
        &config.ClippingFrame.Left};
    for (std::size_t i = 0; i < 4; ++i) {
        writer.beginElement(SideNames[i]);
        writer.writeFixed("Size", sides[i]->Size, 14);
        writer.writeBool("Active", sides[i]->Active);
        writer.endElement();
    }
    writer.endElement();
    writer.beginElement("ROI");
    writer.writeInt16("X", config.ROI.X);
    writer.writeInt16("Y", config.ROI.Y);
    writer.writeInt16("Width", config.ROI.Width);
    writer.writeInt16("Height", config.ROI.Height);
    writer.endElement();
}

analysis::AnalyzerConfig readAnalyzerConfig(XmlReader& reader)
{
    analysis::AnalyzerConfig config;
    std::string name;
    reader.readString("PolygonExtractor", name);
    config.implementation = findEntry(analysis::extraction::PolygonExtractorFactory::singleton(),
                                      name, "polygon extractor");
    reader.readFixed("MinPolygonSize", config.MinPolygonSize, 15);
    reader.readFixed("MaxPolygonSize", config.MaxPolygonSize, 15);
    reader.readFixed("MaxPolygonError", config.MaxPolygonError, 15);
    reader.readBool("AllowNestedObjects", config.AllowNestedObjects);
    reader.readBool("PerformLensCorrection", config.PerformLensCorrection);
    reader.beginElement("LensCorrectionParams");
    reader.beginElement("K1");
    reader.readFixed("Q1", config.LensCorrectionParams.K1[0], 30);
    reader.readFixed("Q2", config.LensCorrectionParams.K1[1], 30);
    reader.readFixed("Q3", config.LensCorrectionParams.K1[2], 30);
    reader.readFixed("Q4", config.LensCorrectionParams.K1[3], 30);
    reader.endElement();
    reader.endElement();
    reader.beginElement("ClippingFrame");
    analysis::ClippingFrameSide* sides[] = {&config.ClippingFrame.Top, &config.ClippingFrame.Right,
                                            &config.ClippingFrame.Bottom,
                                            &config.ClippingFrame.Left};
    for (std::size_t i = 0; i < 4; ++i) {
        reader.beginElement(SideNames[i]);
        reader.readFixed("Size", sides[i]->Size, 14);
        reader.readBool("Active", sides[i]->Active);
        reader.endElement();
    }
    reader.endElement();
    reader.beginElement("ROI");
    reader.readInt16("X", config.ROI.X);
    reader.readInt16("Y", config.ROI.Y);
    reader.readInt16("Width", config.ROI.Width);
    reader.readInt16("Height", config.ROI.Height);
    reader.endElement();
    return config;
}

void writeBreakupConfig(XmlWriter& writer, const breakup::BreakupConfig& config)
{
    XmlOut(writer).write(config);
}

breakup::BreakupConfig readBreakupConfig(XmlReader& reader)
{
    return XmlIn(reader).read<breakup::BreakupConfig>();
}

void writeTransform(XmlWriter& writer, const database::Transform& transform)
{
    XmlOut(writer).write(transform);
}

database::Transform readTransform(XmlReader& reader)
{
    return XmlIn(reader).read<database::Transform>();
}

} // namespace quorva::io::serialization
