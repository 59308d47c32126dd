/*
 * Copies the configuration and the comparator out of the database under its configuration mutex,
 * then serializes the copies after the lock is released, so a slow writer does not hold up other
 * users of the database.
 */
#include "client/messages/SetDatabaseComparator.h"

#include <memory>

#include "vision/concurrent/Lock.h"
#include "vision/io/serialization/TemplateBody.h"

namespace quorva::com::client::messages {

SetDatabaseComparator::SetDatabaseComparator(const quorva::database::Database& source)
    : Message("SetDatabaseComparator", Request), m_source(source)
{
}

void SetDatabaseComparator::write(quorva::io::serialization::BinaryWriter& writer)
{
    // Entry and parameters taken together, so the body always belongs to the entry's kind.
    quorva::database::DatabaseConfig config;
    std::unique_ptr<quorva::database::Comparator> parameters;
    {
        quorva::concurrent::Lock lock(m_source.configMutex());
        config = m_source.getConfig();
        parameters = m_source.comparatorCopy();
    }
    // Without an implementation there is no name to choose a body by, so the body stays empty.
    if (config.implementation == nullptr) {
        return;
    }
    quorva::io::serialization::writeComparatorParameters(writer, config.implementation->name(),
                                                         parameters.get());
}

} // namespace quorva::com::client::messages
