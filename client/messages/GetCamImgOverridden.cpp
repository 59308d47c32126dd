/*
 * Requests a single flag and stores the answer in an atomic, if a target was given.
 */
#include "client/messages/GetCamImgOverridden.h"

#include "client/messages/Commit.h"

namespace quorva::com::client::messages {

GetCamImgOverridden::GetCamImgOverridden(std::atomic<bool>* target, Client* client)
    : Message("GetCamImgOverridden", RequestWithResponse), m_target(target), m_client(client)
{
}

void GetCamImgOverridden::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    const bool overridden = reader.readBool();
    // The byte is read before this test, so the body is consumed even without a target.
    if (m_target != nullptr) {
        commitAnswer(m_client, identifier(), [&] { m_target->store(overridden); });
    }
}

} // namespace quorva::com::client::messages
