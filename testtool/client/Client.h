#pragma once

#include <atomic>

#include "client/Client.h"

namespace tirsel::client {

// The test tool's protocol client: the camera server's test-tool channel, on which the tool
// replaces the camera's image source with images of its own.
class Client : public quorva::com::client::Client {
public:
    explicit Client(quorva::com::ConnectionTester* tester = nullptr);
    ~Client() override;

    // Ends the connection. Returns false only when the user chose to stay connected.
    bool disconnect();

    // Whether the server's camera shows a tool image; set by the answer of the override query.
    std::atomic<bool> imageOverridden{false};
};

} // namespace tirsel::client
