#include "client/messages/LogUpdate.h"

#include <memory>

#include "client/messages/Commit.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/io/serialization/SerializationException.h"

namespace quorva::com::client::messages {

LogUpdate::LogUpdate(quorva::logging::Logging& mirror, Client* client)
    : Message("LogUpdate", Notification), m_mirror(mirror), m_client(client)
{
}

void LogUpdate::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    quorva::io::serialization::LogUpdateRecord record =
        quorva::io::serialization::readLogUpdate(reader);
    commitUnderDataLock(m_client, [&] {
        quorva::logging::Logger* logger = m_mirror.loggerAt(record.index);
        if (logger == nullptr) {
            // A server never has this many loggers; refusing more keeps a hostile peer from
            // growing the mirror without end.
            if (m_mirror.loggerCount() >= quorva::io::serialization::limits::MaxLoggers) {
                throw quorva::io::serialization::SerializationException("Too many loggers.");
            }
            logger = &m_mirror.getLogger(record.LogName);
        }
        logger->log(std::make_unique<quorva::logging::LogEntry>(std::move(record.entry)));
    });
}

} // namespace quorva::com::client::messages
