/*
 * Requests the breakup configuration, reads the answer into a local record and assigns it to the
 * target through commitAnswer.
 */
#include "client/messages/GetBreakupConfig.h"

#include "client/messages/Commit.h"
#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

GetBreakupConfig::GetBreakupConfig(quorva::breakup::BreakupConfig& target, Client* client)
    : Message("GetBreakupConfig", RequestWithResponse), m_target(target), m_client(client)
{
}

void GetBreakupConfig::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    const quorva::breakup::BreakupConfig received =
        quorva::io::serialization::readBreakupConfig(reader);
    // The lock covers just this assignment; the body has been read completely by now.
    commitAnswer(m_client, identifier(), [&] { m_target = received; });
}

} // namespace quorva::com::client::messages
