#pragma once

// Connects a test-tool client to the camera server program on this computer, trying again while
// the program's test-tool channel is still opening (it may open a moment after the start line).

#include <QTest>
#include <exception>

#include "client/Client.h"

namespace dolvane::test {

inline bool connectTestTool(quorva::com::client::Client& tool)
{
    using quorva::com::client::Client;
    return QTest::qWaitFor(
        [&tool] {
            try {
                tool.connect("127.0.0.1");
            } catch (const std::exception&) {
                QTest::qWait(50);
            }
            return tool.state() == Client::Connected;
        },
        10000);
}

} // namespace dolvane::test
