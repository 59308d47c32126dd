/*
 * Requests the database configuration and passes the answer to the target database's setConfig.
 */
#include "client/messages/GetDatabaseConfig.h"

#include "client/messages/Commit.h"
#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

GetDatabaseConfig::GetDatabaseConfig(quorva::database::Database& target, Client* client)
    : Message("GetDatabaseConfig", RequestWithResponse), m_target(target), m_client(client)
{
}

void GetDatabaseConfig::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    const quorva::database::DatabaseConfig received =
        quorva::io::serialization::readDatabaseConfig(reader);
    // Goes through the setter rather than assigning a record; a failed read or a late answer never
    // reaches it.
    commitAnswer(m_client, identifier(), [&] { m_target.setConfig(received); });
}

} // namespace quorva::com::client::messages
