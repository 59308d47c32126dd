/*
 * Consists of a name and the request kind only.
 */
#include "client/messages/TestConnection.h"

namespace quorva::com::client::messages {

TestConnection::TestConnection() : Message("TestConnection", Request) {}

} // namespace quorva::com::client::messages
