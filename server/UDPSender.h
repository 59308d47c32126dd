#pragma once

#include <string>
#include <vector>

#include "server/ObjectResult.h"
#include "server/UDPSenderConfig.h"
#include "vision/io/net/UDPSocket.h"

namespace quorva::com::server {

// Sends the results of every processed frame as one datagram (see UDPDatagram) to a fixed
// receiver, when AutoDistribute is on. The camera server opens the socket at start with the
// configuration of that moment; only the capture thread sends.
class UDPSender : public quorva::io::net::UDPSocket {
public:
    explicit UDPSender(std::uint16_t localPort = DefaultLocalPort);

    void setConfig(const UDPSenderConfig& config) { m_config = config; }
    const UDPSenderConfig& getConfig() const { return m_config; }

    // open, setReceiver (DestinationAddress, DestinationPort) and bind. Throws SocketException.
    void openSocket();
    // The two halves of openSocket: the local port can be claimed before the configuration is
    // known, the receiver set once it is.
    void claimLocalPort();
    void aimAtReceiver();

    // One datagram of the frame's results. Throws SocketException ("Couldn't send data.",
    // "Receiver not yet specified.").
    void sendResults(const std::vector<ObjectResult>& results);

private:
    UDPSenderConfig m_config;
};

} // namespace quorva::com::server
