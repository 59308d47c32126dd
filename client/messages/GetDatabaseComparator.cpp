/*
 * Reads parameters for the comparator currently selected in the target database and hands them to
 * that database.
 */
#include "client/messages/GetDatabaseComparator.h"

#include "client/messages/Commit.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/TemplateBody.h"
#include <memory>

namespace quorva::com::client::messages {

GetDatabaseComparator::GetDatabaseComparator(quorva::database::Database& target, Client* client)
    : Message("GetDatabaseComparator", RequestWithResponse), m_target(target), m_client(client)
{
}

void GetDatabaseComparator::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    const quorva::database::DatabaseConfig config = m_target.getConfig();
    // The name of the selected comparator tells readComparatorParameters what to read, so without
    // a selection the body cannot be interpreted and is refused unread.
    if (config.implementation == nullptr) {
        throw quorva::io::serialization::SerializationException("No comparator selected.");
    }
    const std::unique_ptr<quorva::database::Comparator> parameters =
        quorva::io::serialization::readComparatorParameters(reader, config.implementation->name());
    // The parameters stay owned here and are passed by reference.
    commitAnswer(m_client, identifier(), [&] { m_target.setComparatorConfig(*parameters); });
}

} // namespace quorva::com::client::messages
