#pragma once

// A socket of another program on a port the servers use (any local address, as they bind): a
// listening TCP socket or a bound UDP one.

#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorva::test {

class PortHolder {
public:
    // type: SOCK_STREAM or SOCK_DGRAM.
    PortHolder(int type, std::uint16_t port) : m_fd(::socket(AF_INET, type, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        m_held = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 (type != SOCK_STREAM || ::listen(m_fd, 1) == 0);
    }
    ~PortHolder() { ::close(m_fd); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

} // namespace quorva::test
