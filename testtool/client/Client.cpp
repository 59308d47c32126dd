#include "testtool/client/Client.h"

namespace tirsel::client {

Client::Client(quorva::com::ConnectionTester* tester) : quorva::com::client::Client(tester) {}

Client::~Client() = default;

bool Client::disconnect()
{
    quorva::com::client::Client::disconnect();
    return true;
}

} // namespace tirsel::client
