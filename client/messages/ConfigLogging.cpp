#include "client/messages/ConfigLogging.h"

#include "vision/io/serialization/LoggingBody.h"

namespace quorva::com::client::messages {

ConfigLogging::ConfigLogging(bool on, quorva::logging::Logging& mirror)
    : Message("ConfigLogging", RequestWithResponse), m_on(on), m_mirror(mirror)
{
}

void ConfigLogging::write(quorva::io::serialization::BinaryWriter& writer)
{
    writer.writeBool(m_on);
}

void ConfigLogging::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    m_mirror.replaceLoggers(quorva::io::serialization::readLoggingState(reader));
}

} // namespace quorva::com::client::messages
