/*
 * Sends the mask given at construction as a Request message, leaving the byte layout to
 * writeStreamingFlags; no answer is handled here.
 */
#include "client/messages/ConfigStreaming.h"

#include "vision/io/serialization/StreamingFlagsBody.h"

namespace quorva::com::client::messages {

ConfigStreaming::ConfigStreaming(std::int32_t mask)
    : Message("ConfigStreaming", Request), m_mask(mask)
{
}

void ConfigStreaming::write(quorva::io::serialization::BinaryWriter& writer)
{
    quorva::io::serialization::writeStreamingFlags(writer, m_mask);
}

} // namespace quorva::com::client::messages
