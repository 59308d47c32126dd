/*
 * Accepts one connection per listen: accept closes the listening socket once a peer is there, so
 * another accept needs another listen. A shutdown from another thread acts through an atomic flag
 * and through the socket itself, which ends the wait.
 */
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
    // Cleared before the socket is opened; clearing it later could wipe out a shutdown that
    // arrives during the setup.
    m_shutdown.store(false);
    try {
        m_socket.open();
        m_socket.bind(port);
        m_socket.listen();
        m_port.store(m_socket.localPort());
    } catch (...) {
        close();
        throw;
    }
    // A shutdown that came while the socket was being set up still ends the next accept.
    if (m_shutdown.load()) {
        m_socket.shutdown();
    }
}

int TcpAcceptor::accept()
{
    if (!m_socket.isOpen() || m_shutdown.load()) {
        throw SocketException::fromErrno("Error accepting connection.", EBADF);
    }
    const int connection = m_socket.acceptHandle(SendTimeoutMillis);
    // A peer may have connected just as the shutdown came; its handle is closed here, since the
    // caller never receives it.
    if (m_shutdown.load()) {
        ::close(connection);
        throw SocketException::fromErrno("Error accepting connection.", ECONNABORTED);
    }
    close();
    const int on = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return connection;
}

void TcpAcceptor::shutdown()
{
    m_shutdown.store(true);
    m_socket.shutdown();
}

void TcpAcceptor::close()
{
    m_port.store(0);
    m_socket.close();
}

} // namespace quorva::com::server
