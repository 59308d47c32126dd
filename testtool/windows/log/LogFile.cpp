/*
 * Takes one snapshot of a logger and passes it to the serializer, which writes to the caller's
 * writer.
 */
#include "testtool/windows/log/LogFile.h"

#include "vision/io/serialization/LoggingXml.h"

namespace tirsel::windows::log {

void writeLogger(quorva::io::serialization::XmlWriter& writer,
                 const quorva::logging::Logger& logger)
{
    quorva::io::serialization::writeLogger(writer, logger.snapshot());
}

} // namespace tirsel::windows::log
