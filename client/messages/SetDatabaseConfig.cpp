/*
 * Asks the database for its configuration when write runs, so the request carries the settings in
 * force at that moment, not those at construction.
 */
#include "client/messages/SetDatabaseConfig.h"

#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

SetDatabaseConfig::SetDatabaseConfig(const quorva::database::Database& source)
    : Message("SetDatabaseConfig", Request), m_source(source)
{
}

void SetDatabaseConfig::write(quorva::io::serialization::BinaryWriter& writer)
{
    quorva::io::serialization::writeDatabaseConfig(writer, m_source.getConfig());
}

} // namespace quorva::com::client::messages
