/*
 * Joins the XML visitors to the same field lists that the binary bodies use. Each function makes
 * an XmlOut or XmlIn for one call and lets the describe function of the record's type drive it.
 * The functions share their names with the binary ones and are told apart by the type of writer or
 * reader.
 */
#include "vision/io/serialization/ConfigurationXml.h"

#include "vision/io/serialization/ConfigurationFields.h"
#include "vision/io/serialization/XmlIn.h"
#include "vision/io/serialization/XmlOut.h"

namespace quorva::io::serialization {

void writeCameraConfig(XmlWriter& writer, const camera::CameraConfig& config)
{
    XmlOut(writer).write(config);
}

camera::CameraConfig readCameraConfig(XmlReader& reader)
{
    // The result is a new record, so the caller's current configuration stays as it is if reading
    // throws.
    return XmlIn(reader).read<camera::CameraConfig>();
}

void writeAnalyzerConfig(XmlWriter& writer, const analysis::AnalyzerConfig& config)
{
    XmlOut(writer).write(config);
}

analysis::AnalyzerConfig readAnalyzerConfig(XmlReader& reader)
{
    return XmlIn(reader).read<analysis::AnalyzerConfig>();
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
