#include "server/TcpAcceptor.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "vision/io/net/SocketException.h"

namespace quorva::com::server {

using quorva::io::net::SocketException;

TcpAcceptor::~TcpAcceptor()
{
    close();
}

void TcpAcceptor::listen(std::uint16_t port)
{
    close();
    m_shutdown.store(false);
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        throw SocketException::fromErrno("Couldn't open socket.", errno);
    }
    const int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(handle);
        throw SocketException::fromErrno("Binding socket failed.", error);
    }
    if (::listen(handle, 10) != 0) {
        const int error = errno;
        ::close(handle);
        throw SocketException::fromErrno("Error listening.", error);
    }
    socklen_t length = sizeof address;
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    m_port.store(ntohs(address.sin_port));
    m_handle.store(handle);
    // A shutdown that came while the socket was being set up still ends the next accept.
    if (m_shutdown.load()) {
        ::shutdown(handle, SHUT_RDWR);
    }
}

int TcpAcceptor::accept()
{
    const int listener = m_handle.load();
    if (listener < 0 || m_shutdown.load()) {
        throw SocketException::fromErrno("Error accepting connection.", EBADF);
    }
    int connection;
    do {
        connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    } while (connection < 0 && errno == EINTR && !m_shutdown.load());
    if (connection < 0 || m_shutdown.load()) {
        const int error = connection < 0 ? errno : ECONNABORTED;
        if (connection >= 0) {
            ::close(connection);
        }
        throw SocketException::fromErrno("Error accepting connection.", error);
    }
    close();
    timeval timeout{};
    timeout.tv_sec = SendTimeoutMillis / 1000;
    timeout.tv_usec = (SendTimeoutMillis % 1000) * 1000;
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const int on = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return connection;
}

void TcpAcceptor::shutdown()
{
    m_shutdown.store(true);
    const int handle = m_handle.load();
    if (handle >= 0) {
        ::shutdown(handle, SHUT_RDWR);
    }
}

void TcpAcceptor::close()
{
    const int handle = m_handle.exchange(-1);
    m_port.store(0);
    if (handle >= 0) {
        ::close(handle);
    }
}

} // namespace quorva::com::server
