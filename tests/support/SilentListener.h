#pragma once

// A host that never answers, for connect journeys in a network namespace of their own.

#include <arpa/inet.h>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace quorva::test {

// Listens on a loopback port with no room in its queue and never accepts: once the queue is
// full, the kernel drops every further connection request, as a host behind a firewall would.
class SilentListener {
public:
    explicit SilentListener(std::uint16_t port)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = m_listener >= 0 &&
               ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
               ::listen(m_listener, 0) == 0;
        for (int i = 0; m_ok && i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            m_fillers.push_back(filler);
        }
        ::usleep(200000); // the fillers' handshakes settle
    }
    ~SilentListener()
    {
        for (const int filler : m_fillers) {
            ::close(filler);
        }
        if (m_listener >= 0) {
            ::close(m_listener);
        }
    }
    bool ok() const { return m_ok; }

private:
    int m_listener = -1;
    bool m_ok = false;
    std::vector<int> m_fillers;
};

} // namespace quorva::test
