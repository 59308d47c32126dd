#include "client/messages/LogUpdate.h"

#include <memory>

#include "vision/io/serialization/LoggingBody.h"

namespace quorva::com::client::messages {

LogUpdate::LogUpdate(quorva::logging::Logging& mirror)
    : Message("LogUpdate", Notification), m_mirror(mirror)
{
}

void LogUpdate::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    quorva::io::serialization::LogUpdateRecord record =
        quorva::io::serialization::readLogUpdate(reader);
    quorva::logging::Logger* logger = m_mirror.loggerAt(record.index);
    if (logger == nullptr) {
        logger = &m_mirror.getLogger(record.LogName);
    }
    logger->log(std::make_unique<quorva::logging::LogEntry>(std::move(record.entry)));
}

} // namespace quorva::com::client::messages
