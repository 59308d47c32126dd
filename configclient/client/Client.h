#pragma once

#include "client/Client.h"

namespace dolvane::client {

// The configuration client's protocol client; it adds nothing to the library's.
class Client : public quorva::com::client::Client {
public:
    using quorva::com::client::Client::Client;
};

} // namespace dolvane::client
