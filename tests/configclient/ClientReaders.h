#pragma once

// What the view tests read of the protocol client's streamed state, under its data lock.

#include <cstdint>

#include "client/Client.h"
#include "vision/concurrent/Lock.h"

namespace dolvane::test {

inline std::int32_t streamingMask(quorva::com::client::Client& client)
{
    quorva::concurrent::Lock lock(client.dataLock);
    return client.streamingMask;
}

// Objects in the client's current frame.
inline std::int32_t objectCount(quorva::com::client::Client& client)
{
    quorva::concurrent::Lock lock(client.dataLock);
    return client.frame.ObjectCount;
}

} // namespace dolvane::test
