/*
 * Sends the log streaming switch and takes the server's logging state from the answer. The body is
 * read through a byte limit, trimmed to the mirror's bounds and then committed under the data lock
 * if the request still waits for it. Reading and trimming happen before the lock is taken, so a
 * slow or large answer does not hold it.
 */
#include "client/messages/ConfigLogging.h"

#include <string>

#include "client/messages/Commit.h"
#include "vision/io/serialization/ByteSource.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/logging/LogText.h"

namespace quorva::com::client::messages {

namespace {

// Passes bytes on until a total is reached, then refuses before reading any further.
class BoundedSource : public quorva::io::serialization::ByteSource {
public:
    BoundedSource(quorva::io::serialization::ByteSource& inner, std::int64_t limit)
        : m_inner(inner), m_left(limit)
    {
    }
    void read(std::uint8_t* data, std::size_t length) override
    {
        // Compared before subtracting, so m_left cannot go negative: with 10 bytes left, a read of
        // 10 passes and leaves 0, and a further read of 1 throws without touching the inner
        // source.
        if (static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(m_left)) {
            throw quorva::io::serialization::SerializationException(
                "Logging state larger than " + std::to_string(ConfigLogging::MaxAnswerBytes) +
                " bytes.");
        }
        m_left -= static_cast<std::int64_t>(length);
        m_inner.read(data, length);
    }

private:
    quorva::io::serialization::ByteSource& m_inner;
    std::int64_t m_left;
};

} // namespace

ConfigLogging::ConfigLogging(bool on, quorva::logging::Logging& mirror, Client* client)
    : Message("ConfigLogging", RequestWithResponse), m_on(on), m_mirror(mirror), m_client(client)
{
}

void ConfigLogging::write(quorva::io::serialization::BinaryWriter& writer)
{
    writer.writeBool(m_on);
}

void ConfigLogging::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    // A second reader over the same source, so that the limit counts the bytes of this state.
    BoundedSource bounded(reader.source(), MaxAnswerBytes);
    quorva::io::serialization::BinaryReader limited(bounded);
    quorva::logging::LoggingSnapshot state = quorva::io::serialization::readLoggingState(limited);
    // Within the mirror's bounds, as the pushed entries are.
    const bool trimmed =
        state.loggers.size() > static_cast<std::size_t>(Client::MaxMirroredLoggers);
    if (trimmed) {
        state.loggers.resize(static_cast<std::size_t>(Client::MaxMirroredLoggers));
    }
    for (quorva::logging::LoggerSnapshot& logger : state.loggers) {
        for (quorva::logging::LogEntry& entry : logger.entries) {
            entry.text = quorva::logging::LogText::cut(entry.text, Client::MaxMirroredTextLength);
        }
    }
    // commitAnswer returns nothing, so this flag records whether the state was really taken.
    bool applied = false;
    commitAnswer(m_client, identifier(), [&] {
        m_mirror.replaceLoggers(state);
        applied = true;
        if (m_client != nullptr) {
            m_client->serverLoggingAnswered();
            // Comes after the replacement, so listeners find the new content.
            m_client->notify(UpdateEvent::ServerLogsReplaced);
        }
    });
    // Runs after commitAnswer has released the lock, once however many loggers were cut off, and
    // not for an ignored answer.
    if (applied && trimmed && m_client != nullptr) {
        m_client->dropUnmirroredLogger();
    }
}

} // namespace quorva::com::client::messages
