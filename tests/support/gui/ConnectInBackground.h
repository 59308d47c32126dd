#pragma once

// Connects a protocol client from a thread of its own while this thread's event loop keeps
// running, so that the windows on screen keep painting; connecting blocks its thread.

#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "client/Client.h"
#include "client/ClientException.h"

namespace quorva::test {

// Tries for about ten seconds while the server program starts; true once connected.
inline bool connectInBackground(quorva::com::client::Client& client, std::uint16_t port)
{
    std::atomic<bool> connected{false};
    std::atomic<bool> done{false};
    std::thread connecting([&] {
        for (int attempt = 0; attempt < 100 && !connected; ++attempt) {
            try {
                client.connect("127.0.0.1", port);
                connected = true;
            } catch (const quorva::com::client::ClientException&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        done = true;
    });
    while (!done) {
        QTest::qWait(50);
    }
    connecting.join();
    return connected;
}

} // namespace quorva::test
