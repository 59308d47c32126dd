#pragma once

// Connects a protocol client to a server on the loopback address, trying again for about ten
// seconds: a refused connect may only mean that the server is still starting, or that it listens
// again only after its last peer has gone.

#include <chrono>
#include <cstdint>
#include <thread>

#include "client/Client.h"
#include "client/ClientException.h"

namespace quorva::test {

inline bool connectWithRetries(quorva::com::client::Client& client, std::uint16_t port)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        try {
            client.connect("127.0.0.1", port);
            return true;
        } catch (const quorva::com::client::ClientException&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return false;
}

} // namespace quorva::test
