#include "client/messages/GetBreakupConfig.h"

#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

GetBreakupConfig::GetBreakupConfig(quorva::breakup::BreakupConfig& target)
    : Message("GetBreakupConfig", RequestWithResponse), m_target(target)
{
}

void GetBreakupConfig::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    m_target = quorva::io::serialization::readBreakupConfig(reader);
}

} // namespace quorva::com::client::messages
