#pragma once

#include <QDebug>
#include <QTest>
#include <cstdint>
#include <exception>

#include "client/Client.h"

namespace dolvane::test {

// Connects the client to a server of this process on the loopback address, trying again for up
// to ten seconds while the server's listening thread is starting. Events are processed between
// the tries.
inline bool connectClient(quorva::com::client::Client& client, std::uint16_t port)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        try {
            client.connect("127.0.0.1", port);
            return true;
        } catch (const std::exception& e) {
            qWarning() << "connect:" << e.what();
            QTest::qWait(200);
        }
    }
    return false;
}

} // namespace dolvane::test
