/*
 * Keeps a reference to the configuration and serializes it only in write, so changes made before
 * the send are included.
 */
#include "client/messages/SetAnalyzerConfig.h"

#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

SetAnalyzerConfig::SetAnalyzerConfig(const quorva::analysis::AnalyzerConfig& source)
    : Message("SetAnalyzerConfig", Request), m_source(source)
{
}

void SetAnalyzerConfig::write(quorva::io::serialization::BinaryWriter& writer)
{
    quorva::io::serialization::writeAnalyzerConfig(writer, m_source);
}

} // namespace quorva::com::client::messages
