/*
 * Writes a logger snapshot as XML through the same description that the binary form uses,
 * including its limit on entries.
 */
#include "vision/io/serialization/LoggingXml.h"

#include "vision/io/serialization/LoggingFields.h"
#include "vision/io/serialization/XmlOut.h"

namespace quorva::io::serialization {

void writeLogger(XmlWriter& writer, const logging::LoggerSnapshot& logger)
{
    XmlOut(writer).write(logger);
}

} // namespace quorva::io::serialization
