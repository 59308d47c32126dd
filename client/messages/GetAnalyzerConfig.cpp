#include "client/messages/GetAnalyzerConfig.h"

#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

GetAnalyzerConfig::GetAnalyzerConfig(quorva::analysis::AnalyzerConfig& target)
    : Message("GetAnalyzerConfig", RequestWithResponse), m_target(target)
{
}

void GetAnalyzerConfig::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    m_target = quorva::io::serialization::readAnalyzerConfig(reader);
}

} // namespace quorva::com::client::messages
