#pragma once

#include "client/Client.h"

namespace tirsel::client {

// The test tool's protocol client: the camera server's test-tool channel (port 7454), on which
// the tool replaces the camera's image source with images of its own (setCameraSource,
// unsetCameraSource) and asks whether it is replaced (requestImageOverridden, whose answer is
// kept in imageOverridden). Connecting checks the server's version and fetches nothing.
class Client : public quorva::com::client::Client {
public:
    explicit Client(quorva::com::ConnectionTester* tester = nullptr);
    ~Client() override;

    // Ends the connection. While connected it first asks the server whether the camera still
    // shows a tool image and, when it does, asks the user "Reset camera image?": Cancel keeps
    // the connection and returns false; Yes gives the camera its own image source back (and
    // waits until the server has taken that request) before disconnecting. Returns true
    // otherwise. The GUI keeps processing events while the server is asked.
    bool disconnect();

private:
    // requestImageOverridden on a worker thread while the calling thread's events go on.
    bool askImageOverridden();
};

} // namespace tirsel::client
