/*
 * Requests the analyzer configuration and copies the answer into the target in two steps, read
 * first, then commit.
 */
#include "client/messages/GetAnalyzerConfig.h"

#include "client/messages/Commit.h"
#include "vision/io/serialization/ConfigurationBody.h"

namespace quorva::com::client::messages {

GetAnalyzerConfig::GetAnalyzerConfig(quorva::analysis::AnalyzerConfig& target, Client* client)
    : Message("GetAnalyzerConfig", RequestWithResponse), m_target(target), m_client(client)
{
}

void GetAnalyzerConfig::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    const quorva::analysis::AnalyzerConfig received =
        quorva::io::serialization::readAnalyzerConfig(reader);
    // An exception while reading leaves the target unchanged, and an answer no longer awaited is
    // dropped here.
    commitAnswer(m_client, identifier(), [&] { m_target = received; });
}

} // namespace quorva::com::client::messages
