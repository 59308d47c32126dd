#include "client/messages/GetDatabaseConfig.h"

#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

GetDatabaseConfig::GetDatabaseConfig(quorva::database::Database& target)
    : Message("GetDatabaseConfig", RequestWithResponse), m_target(target)
{
}

void GetDatabaseConfig::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    m_target.setConfig(quorva::io::serialization::readDatabaseConfig(reader));
}

} // namespace quorva::com::client::messages
