/*
 * Sets up a UDP socket, local port first and receiver second, and sends each result list as one
 * datagram.
 */
#include "server/UDPSender.h"

#include "server/UDPDatagram.h"

namespace quorva::com::server {

UDPSender::UDPSender(std::uint16_t localPort) : UDPSocket(localPort) {}

void UDPSender::openSocket()
{
    claimLocalPort();
    aimAtReceiver();
}

void UDPSender::claimLocalPort()
{
    open();
    try {
        bind();
    } catch (...) {
        // Closes the socket again so that a failed bind leaves nothing open, then lets the caller
        // see the error.
        close();
        throw;
    }
}

void UDPSender::aimAtReceiver()
{
    setReceiver(m_config.DestinationAddress.c_str(), m_config.DestinationPort);
}

void UDPSender::sendResults(const std::vector<ObjectResult>& results)
{
    const std::string datagram = UDPDatagram::build(results);
    sendTo(datagram.data(), datagram.size());
}

} // namespace quorva::com::server
