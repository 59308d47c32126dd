/*
 * Sets the name and marks it a request, nothing more.
 */
#include "client/messages/ServerShutdown.h"

namespace quorva::com::client::messages {

ServerShutdown::ServerShutdown() : Message("ServerShutdown", Request) {}

} // namespace quorva::com::client::messages
