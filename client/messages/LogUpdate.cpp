/*
 * Takes one log record off the wire and replays it into a local set of loggers. readAndAct decodes
 * the record and mirrors it at once when no client was given; otherwise it asks the client first
 * and mirrors through commitUnderDataLock. In both cases mirror finds or makes the logger,
 * shortens the text and hands the entry over.
 */
#include "client/messages/LogUpdate.h"

#include <memory>

#include "client/messages/Commit.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/logging/LogText.h"

namespace quorva::com::client::messages {

LogUpdate::LogUpdate(quorva::logging::Logging& mirror, Client* client)
    : Message("LogUpdate", Notification), m_mirror(mirror), m_client(client)
{
}

void LogUpdate::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    // Read in full in every case, so the next message starts where this one ends.
    quorva::io::serialization::LogUpdateRecord record =
        quorva::io::serialization::readLogUpdate(reader);
    if (m_client == nullptr) {
        mirror(record);
        return;
    }
    if (!m_client->takesServerLogs()) {
        m_client->dropUnaskedServerLog();
        return;
    }
    bool mirrored = true;
    commitUnderDataLock(m_client, [&] { mirrored = mirror(record); });
    if (!mirrored) {
        m_client->dropUnmirroredLogger();
    }
}

bool LogUpdate::mirror(quorva::io::serialization::LogUpdateRecord& record)
{
    quorva::logging::Logger* logger = m_mirror.loggerAt(record.index);
    if (logger == nullptr) {
        // Tested only when the index has no logger yet, so entries for known indexes still pass
        // once the mirror is full.
        if (m_mirror.loggerCount() >= Client::MaxMirroredLoggers) {
            return false;
        }
        logger = &m_mirror.getLogger(record.LogName);
    }
    record.entry.text =
        quorva::logging::LogText::cut(record.entry.text, Client::MaxMirroredTextLength);
    // The entry is moved out, so callers must not use record.entry afterwards.
    logger->log(std::make_unique<quorva::logging::LogEntry>(std::move(record.entry)));
    return true;
}

} // namespace quorva::com::client::messages
