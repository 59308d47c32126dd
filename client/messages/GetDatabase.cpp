/*
 * Requests the template database and applies the answer to the target database once it has been
 * read in full.
 */
#include "client/messages/GetDatabase.h"

#include "client/messages/Commit.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"

namespace quorva::com::client::messages {

GetDatabase::GetDatabase(quorva::database::Database& target, Client* client)
    : Message("GetDatabase", RequestWithResponse), m_target(target), m_client(client)
{
}

void GetDatabase::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    const quorva::io::serialization::DatabaseContents received =
        quorva::io::serialization::readTemplateDatabase(reader);
    // Applying the contents is the part done under the lock; the possibly long read is already
    // over.
    commitAnswer(m_client, identifier(), [&] { received.applyTo(m_target); });
}

} // namespace quorva::com::client::messages
