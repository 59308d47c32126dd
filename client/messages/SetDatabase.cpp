/*
 * Captures the database's contents when write runs, not at construction, and serializes that
 * snapshot, so the database must still exist when the message is sent.
 */
#include "client/messages/SetDatabase.h"

#include "vision/io/serialization/TemplateDatabaseBody.h"

namespace quorva::com::client::messages {

SetDatabase::SetDatabase(const quorva::database::Database& source)
    : Message("SetDatabase", Request), m_source(source)
{
}

void SetDatabase::write(quorva::io::serialization::BinaryWriter& writer)
{
    quorva::io::serialization::writeTemplateDatabase(
        writer, quorva::io::serialization::DatabaseContents::capture(m_source));
}

} // namespace quorva::com::client::messages
