#pragma once

#include <QDebug>
#include <QTest>
#include <cstdint>
#include <exception>

#include "client/Client.h"
#include "tests/support/ConnectWithRetries.h"

namespace dolvane::test {

// Connects the client to a server of this process on the loopback address, trying again while
// the server's listening thread is starting. Events are processed between the tries.
inline bool connectClient(quorva::com::client::Client& client, std::uint16_t port)
{
    return quorva::test::connectWithRetries(client, port, [](const std::exception& e) {
        qWarning() << "connect:" << e.what();
        QTest::qWait(200);
    });
}

} // namespace dolvane::test
