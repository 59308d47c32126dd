/*
 * Holds one log entry as a notification; the constructor stores name, index and entry in the
 * message itself, and write hands them to the shared log serialiser.
 */
#include "server/messages/LogUpdate.h"

#include "vision/io/serialization/LoggingBody.h"

namespace quorva::com::server::messages {

LogUpdate::LogUpdate(std::string loggerName, std::int32_t loggerIndex,
                     quorva::logging::LogEntry entry)
    : Message("LogUpdate", Notification), m_loggerName(std::move(loggerName)),
      m_loggerIndex(loggerIndex), m_entry(std::move(entry))
{
}

void LogUpdate::write(quorva::io::serialization::BinaryWriter& writer)
{
    quorva::io::serialization::writeLogUpdate(writer, m_loggerName, m_loggerIndex, m_entry);
}

} // namespace quorva::com::server::messages
