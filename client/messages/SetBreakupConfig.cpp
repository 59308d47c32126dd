/*
 * Stores only a reference at construction; write reads the configuration later and hands it to the
 * shared serializer that defines the body's layout.
 */
#include "client/messages/SetBreakupConfig.h"

#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

SetBreakupConfig::SetBreakupConfig(const quorva::breakup::BreakupConfig& source)
    : Message("SetBreakupConfig", Request), m_source(source)
{
}

void SetBreakupConfig::write(quorva::io::serialization::BinaryWriter& writer)
{
    quorva::io::serialization::writeBreakupConfig(writer, m_source);
}

} // namespace quorva::com::client::messages
