#pragma once

#include <cstdint>

#include "client/Client.h"
#include "vision/concurrent/Lock.h"

// The receive thread reads every body without the client's dataLock, so a server that stalls
// half-way through a body never blocks the threads that need the lock (the GUI thread's
// setters). Only the finished record is committed under the lock. Without a client (a prototype
// used on its own) the record is committed at once.
namespace quorva::com::client::messages {

// Commits under dataLock.
template <typename Apply> void commitUnderDataLock(Client* client, Apply&& apply)
{
    if (client == nullptr) {
        apply();
        return;
    }
    quorva::concurrent::Lock lock(client->dataLock);
    apply();
}

// Commits an answer under dataLock only while its request still waits for it. An answer that
// came unasked or too late changes nothing; the channel then ends the connection.
template <typename Apply> void commitAnswer(Client* client, std::int32_t identifier, Apply&& apply)
{
    if (client == nullptr) {
        apply();
        return;
    }
    quorva::concurrent::Lock lock(client->dataLock);
    if (client->channel.awaitsAnswer(identifier)) {
        apply();
    }
}

} // namespace quorva::com::client::messages
