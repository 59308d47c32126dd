/*
 * Sends datagrams through one IPv4 socket whose descriptor sits in an atomic, with -1 meaning
 * closed. open stores the descriptor; bind, sendTo and boundPort each load it once, work on that
 * copy and fail with EBADF when it is -1. setReceiver only records the destination, which sendTo
 * turns into a socket address on each call.
 */
#include "vision/io/net/UDPSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "vision/io/net/SocketException.h"

namespace quorva::io::net {

UDPSocket::UDPSocket(std::uint16_t localPort) : m_localPort(localPort) {}

UDPSocket::~UDPSocket()
{
    close();
}

void UDPSocket::open()
{
    if (isOpen()) {
        throw SocketException("Socket already open.");
    }
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (handle == -1) {
        throw SocketException::fromErrno("Couldn't open socket.", errno);
    }
    m_handle.store(handle);
}

void UDPSocket::bind()
{
    const int handle = m_handle.load();
    if (handle == -1) {
        throw SocketException::fromErrno("Binding socket failed.", EBADF);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(m_localPort);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        throw SocketException::fromErrno("Binding socket failed.", errno);
    }
}

void UDPSocket::setReceiver(const char* address, std::uint16_t port)
{
    // Parsed into a local first, so refused text leaves the earlier receiver in place.
    in_addr parsed{};
    if (address == nullptr || ::inet_pton(AF_INET, address, &parsed) != 1) {
        throw SocketException::fromErrno("Invalid IP address.", EINVAL);
    }
    m_receiverAddress = parsed.s_addr;
    // Port 7756 is 0x1E4C and is kept as the bytes 1E 4C, which sendTo copies without converting
    // again.
    m_receiverPort = htons(port);
}

void UDPSocket::sendTo(const void* data, std::size_t length)
{
    if (m_receiverAddress == 0 && m_receiverPort == 0) {
        throw SocketException("Receiver not yet specified.");
    }
    const int handle = m_handle.load();
    if (handle == -1) {
        throw SocketException::fromErrno("Couldn't send data.", EBADF);
    }
    sockaddr_in receiver{};
    receiver.sin_family = AF_INET;
    receiver.sin_addr.s_addr = m_receiverAddress;
    receiver.sin_port = m_receiverPort;
    ssize_t sent = 0;
    // A signal can interrupt the call before anything is sent, so EINTR repeats the same datagram.
    do {
        sent = ::sendto(handle, data, length, MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&receiver), sizeof(receiver));
    } while (sent == -1 && errno == EINTR);
    if (sent == -1) {
        throw SocketException::fromErrno("Couldn't send data.", errno);
    }
    // A short count is a failure, as the rest could not follow in the same datagram.
    if (static_cast<std::size_t>(sent) != length) {
        throw SocketException::fromErrno("Couldn't send data.", EMSGSIZE);
    }
}

void UDPSocket::close()
{
    // Swapping in -1 lets just one caller get the descriptor, so an explicit close followed by the
    // destructor cannot close a number the system has since reused.
    const int handle = m_handle.exchange(-1);
    if (handle != -1) {
        ::close(handle);
    }
}

std::uint16_t UDPSocket::boundPort() const
{
    const int handle = m_handle.load();
    if (handle == -1) {
        throw SocketException::fromErrno("Couldn't get socket address.", EBADF);
    }
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw SocketException::fromErrno("Couldn't get socket address.", errno);
    }
    return ntohs(address.sin_port);
}

} // namespace quorva::io::net
