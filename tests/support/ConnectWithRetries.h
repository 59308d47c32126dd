#pragma once

// Connects a protocol client to a server on the loopback address, trying again for a while: a
// refused connect may only mean that the server is still starting, or that it listens again only
// after its last peer has gone.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

#include "client/Client.h"

namespace quorva::test {

// `between` runs after each failed try; by default it sleeps for 100 ms. 100 tries at the most.
inline bool connectWithRetries(
    quorva::com::client::Client& client, std::uint16_t port,
    const std::function<void(const std::exception&)>& between = [](const std::exception&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    })
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        try {
            client.connect("127.0.0.1", port);
            return true;
        } catch (const std::exception& e) {
            between(e);
        }
    }
    return false;
}

// On the port of the client's mode: the configuration port, or the test tool's.
inline bool connectWithRetries(quorva::com::client::Client& client)
{
    using quorva::com::client::Client;
    return connectWithRetries(client, client.mode() == Client::Mode::TestTool
                                          ? Client::TestToolPort
                                          : Client::DefaultPort);
}

} // namespace quorva::test
