/*
 * Carries out blocking IPv4 TCP calls on a descriptor held in a reference-counted Handle. An
 * operation takes its own reference under m_handleMutex and makes its system calls after releasing
 * the lock, so another thread can swap the handle out and wake a blocked call while the descriptor
 * stays valid until the last reference goes. A server goes through open, bind, listen and accept
 * in that order, a client through open and connect. Failed system calls leave as SocketException
 * made from errno.
 */
#include "vision/io/net/TCPSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>

#include "vision/io/net/SocketException.h"

namespace quorva::io::net {

namespace {

[[noreturn]] void throwErrno(const char* message, int errnoValue)
{
    throw SocketException::fromErrno(message, errnoValue);
}

// Call it directly after the failed call: another library call in between may overwrite errno.
[[noreturn]] void throwLastError(const char* message)
{
    throwErrno(message, errno);
}

// A time-out for the socket options; 0 (or less) waits for ever.
timeval timevalOf(std::int32_t millis)
{
    timeval timeout{};
    if (millis > 0) {
        timeout.tv_sec = millis / 1000;
        // The remainder goes into microseconds: 2500 ms becomes tv_sec 2 and tv_usec 500000.
        timeout.tv_usec = (millis % 1000) * 1000;
    }
    return timeout;
}

// Port and address are stored in network byte order. bind uses the result as it is; connect
// replaces the address and keeps the rest.
sockaddr_in anyAddress(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    return address;
}

} // namespace

TCPSocket::~TCPSocket()
{
    close();
}

// Runs when the last reference goes, so the system cannot give the descriptor number to a new
// socket while a thread still uses it in a call.
TCPSocket::Handle::~Handle()
{
    ::close(fd);
}

std::shared_ptr<const TCPSocket::Handle> TCPSocket::handleOrThrow(const char* message) const
{
    std::lock_guard<std::mutex> lock(m_handleMutex);
    if (!m_handle) {
        // A closed socket is reported like a bad descriptor: EBADF becomes code 10038.
        throwErrno(message, EBADF);
    }
    return m_handle;
}

void TCPSocket::replaceHandle(std::shared_ptr<const Handle> handle)
{
    // Declared outside the locked block, so that the shutdown, and the closing if this is the last
    // reference, happen without the mutex held.
    std::shared_ptr<const Handle> old;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        old = std::exchange(m_handle, std::move(handle));
    }
    if (old) {
        // Wakes a thread blocked on it; that thread's reference closes it when it lets go.
        old->stopped.store(true);
        ::shutdown(old->fd, SHUT_RDWR);
    }
}

bool TCPSocket::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_handleMutex);
    return m_handle != nullptr;
}

void TCPSocket::open()
{
    if (isOpen()) {
        return;
    }
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor == -1) {
        throwLastError("Couldn't open socket.");
    }
    // The handle owns the descriptor from here on, so a failure below closes it. It becomes
    // visible to other threads only once the socket is set up.
    auto handle = std::make_shared<const Handle>(descriptor);
    const int size = SendBufferSize;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0) {
        throwLastError("Couldn't set send buffer size.");
    }
    replaceHandle(std::move(handle));
}

void TCPSocket::bind(std::uint16_t port)
{
    const auto handle = handleOrThrow("Binding socket failed.");
    // Lets a restarted server bind its port while connections of the previous run still linger in
    // TIME_WAIT.
    const int on = 1;
    if (::setsockopt(handle->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        throwLastError("Binding socket failed.");
    }
    const sockaddr_in address = anyAddress(port);
    if (::bind(handle->fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        throwLastError("Binding socket failed.");
    }
}

void TCPSocket::listen()
{
    const auto handle = handleOrThrow("Error listening.");
    if (::listen(handle->fd, ListenBacklog) != 0) {
        throwLastError("Error listening.");
    }
}

// Leaves m_handle alone, so the listener can go on accepting. The caller owns the returned
// descriptor and must close it or hand it to a Handle.
int TCPSocket::acceptHandle(std::int32_t sendTimeoutMillis)
{
    const auto listener = handleOrThrow("Error accepting connection.");
    int descriptor = -1;
    do {
        descriptor = ::accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
    } while (descriptor == -1 && errno == EINTR && !listener->stopped.load());
    if (descriptor == -1) {
        throwLastError("Error accepting connection.");
    }
    // A connection can arrive just as another thread stops the listener; it is closed here instead
    // of being handed out.
    if (listener->stopped.load()) {
        ::close(descriptor);
        throwErrno("Error accepting connection.", ECONNABORTED);
    }
    if (sendTimeoutMillis > 0) {
        const timeval timeout = timevalOf(sendTimeoutMillis);
        if (::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0) {
            // Saved first, because ::close may change errno.
            const int error = errno;
            ::close(descriptor);
            throwErrno("Error accepting connection.", error);
        }
    }
    return descriptor;
}

void TCPSocket::accept(std::int32_t sendTimeoutMillis)
{
    const auto listener = handleOrThrow("Error accepting connection.");
    auto connection = std::make_shared<const Handle>(acceptHandle(sendTimeoutMillis));
    {
        // Only when nobody closed the listener meanwhile; otherwise the connection is dropped.
        std::lock_guard<std::mutex> lock(m_handleMutex);
        // Check and assignment share one lock, so a close() cannot slip in between and be undone
        // by the new connection. `listener` still holds the old handle, so the assignment does not
        // close it under the mutex.
        if (m_handle != listener) {
            throwErrno("Error accepting connection.", EBADF);
        }
        m_handle = std::move(connection);
    }
    // The listening socket closes as `listener` lets go, freeing the port.
}

in_addr_t TCPSocket::resolve(const char* host)
{
    if (host == nullptr) {
        return htonl(INADDR_ANY);
    }
    in_addr numeric{};
    if (::inet_pton(AF_INET, host, &numeric) == 1) {
        return numeric.s_addr;
    }
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. Of several
    // addresses found, the first is taken.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host, nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        // The lookup codes the system has always reported: not found, try again, failed.
        std::int32_t code = SocketException::HostNotFound;
        if (status == EAI_AGAIN) {
            code = SocketException::TryAgain;
        } else if (status == EAI_FAIL || status == EAI_MEMORY || status == EAI_SYSTEM) {
            code = SocketException::NoRecovery;
        }
        if (found != nullptr) {
            ::freeaddrinfo(found);
        }
        throw SocketException("Connecting to host failed.", code);
    }
    const in_addr_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

void TCPSocket::connect(const char* host, std::uint16_t port, std::int32_t timeoutMillis)
{
    const auto handle = handleOrThrow("Connecting to host failed.");
    sockaddr_in address = anyAddress(port);
    address.sin_addr.s_addr = resolve(host);
    // The lookup may take long and does not notice a stop, so a stop that came meanwhile is caught
    // here.
    if (handle->stopped.load()) {
        throwErrno("Connecting to host failed.", EINTR);
    }
    // Non-blocking for the attempt, so that the deadline and a stop from another thread can end
    // it; a host that drops the attempt would otherwise hold the caller for minutes.
    const int flags = ::fcntl(handle->fd, F_GETFL, 0);
    if (flags == -1 || ::fcntl(handle->fd, F_SETFL, flags | O_NONBLOCK) == -1) {
        throwLastError("Connecting to host failed.");
    }
    // Puts the old flags back on every way out, exceptions included, since send and receive count
    // on a blocking socket. It is destroyed before `handle`, so the descriptor is still open then.
    struct Blocking {
        int fd;
        int flags;
        ~Blocking() { ::fcntl(fd, F_SETFL, flags); }
    } restore{handle->fd, flags};
    if (::connect(handle->fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        return;
    }
    // After EINTR the attempt goes on in the background just as after EINPROGRESS, so both are
    // waited for below.
    if (errno != EINPROGRESS && errno != EINTR) {
        throwLastError("Connecting to host failed.");
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Short slices: a stop is seen at once (the shutdown also wakes the poll) and the
        // deadline within one slice.
        int slice = StopPollMillis;
        // A negative time-out means no deadline. With 0, an attempt that did not succeed at once
        // fails in the first pass.
        if (timeoutMillis >= 0) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            const auto left = static_cast<std::int64_t>(timeoutMillis) - elapsed.count();
            if (left <= 0) {
                throwErrno("Connecting to host failed.", ETIMEDOUT);
            }
            slice = static_cast<int>(std::min<std::int64_t>(left, slice));
        }
        pollfd entry{handle->fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, slice);
        // Tested before the poll result, because the shutdown of a stop also makes the descriptor
        // ready and would look like a finished attempt.
        if (handle->stopped.load()) {
            throwErrno("Connecting to host failed.", EINTR);
        }
        if (ready == -1 && errno != EINTR) {
            throwLastError("Connecting to host failed.");
        }
        if (ready > 0) {
            break;
        }
    }
    // Readiness says only that the attempt has ended; SO_ERROR tells whether it succeeded (0) or
    // why it failed.
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(handle->fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        throwLastError("Connecting to host failed.");
    }
    if (error != 0) {
        throwErrno("Connecting to host failed.", error);
    }
}

void TCPSocket::send(const void* data, std::size_t length)
{
    const auto handle = handleOrThrow("Couldn't send data.");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The kernel may take only part: if 600 of 1000 bytes go out, the next pass sends the other
    // 400. No lock covers the loop, so concurrent senders must be serialized by the caller or
    // their bytes may mix.
    while (length > 0) {
        // Without MSG_NOSIGNAL, writing to a broken connection would raise SIGPIPE, which ends the
        // process by default; this way it fails with EPIPE.
        const ssize_t sent = ::send(handle->fd, bytes, length, MSG_NOSIGNAL);
        if (sent == -1) {
            if (errno == EINTR) {
                continue;
            }
            throwLastError("Couldn't send data.");
        }
        if (sent == 0) {
            throwErrno("Couldn't send data.", ECONNRESET);
        }
        bytes += sent;
        length -= static_cast<std::size_t>(sent);
    }
}

// Limits each single ::send call, not a whole message. When it runs out before any byte was taken,
// send() fails with EAGAIN, code 10035.
void TCPSocket::setSendTimeout(std::int32_t millis)
{
    const auto handle = handleOrThrow("Couldn't set send timeout.");
    const timeval timeout = timevalOf(millis);
    if (::setsockopt(handle->fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0) {
        throwLastError("Couldn't set send timeout.");
    }
}

// Waits for at least one byte and may return fewer than `length`; 0 for a positive length means
// the stream has ended.
std::int32_t TCPSocket::receive(void* buffer, std::int32_t length)
{
    return receiveWith(buffer, length, 0);
}

std::int32_t TCPSocket::tryReceive(void* buffer, std::int32_t length)
{
    return receiveWith(buffer, length, MSG_DONTWAIT);
}

std::int32_t TCPSocket::receiveWith(void* buffer, std::int32_t length, int flags)
{
    const auto handle = handleOrThrow("Couldn't read data.");
    if (length <= 0) {
        return 0;
    }
    ssize_t received = 0;
    do {
        received = ::recv(handle->fd, buffer, static_cast<std::size_t>(length), flags);
    } while (received == -1 && errno == EINTR);
    if (received == -1) {
        // Only the non-blocking variant turns "nothing there yet" into WouldBlock; a blocking call
        // reports the same errno as a failure.
        if ((flags & MSG_DONTWAIT) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return WouldBlock;
        }
        throwLastError("Couldn't read data.");
    }
    return static_cast<std::int32_t>(received);
}

// While corked, the kernel holds back partial segments so that small writes leave together;
// uncorking sends the remainder. Without a socket it does nothing, and a failed setsockopt is
// ignored.
void TCPSocket::setCorked(bool on) noexcept
{
    std::shared_ptr<const Handle> handle;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        handle = m_handle;
    }
    if (handle) {
        const int value = on ? 1 : 0;
        ::setsockopt(handle->fd, IPPROTO_TCP, TCP_CORK, &value, sizeof value);
    }
}

// Counts what the kernel has received and nobody has read. 0 does not tell a quiet connection from
// an ended one.
std::int32_t TCPSocket::available() const
{
    const auto handle = handleOrThrow("Error getting number of available bytes.");
    int count = 0;
    if (::ioctl(handle->fd, FIONREAD, &count) != 0) {
        throwLastError("Error getting number of available bytes.");
    }
    return static_cast<std::int32_t>(count);
}

bool TCPSocket::waitReadable(std::int32_t millis) const
{
    const auto handle = handleOrThrow("Error getting number of available bytes.");
    pollfd entry{handle->fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, millis);
    if (ready == -1) {
        // An interrupted wait returns false before the time is up, so a caller with a deadline has
        // to check the clock itself.
        if (errno == EINTR) {
            return false;
        }
        throwLastError("Error getting number of available bytes.");
    }
    if ((entry.revents & POLLNVAL) != 0) {
        throwErrno("Error getting number of available bytes.", EBADF);
    }
    // The end of the stream or an error counts as readable too, so the receive that follows may
    // return 0 or throw.
    return ready > 0;
}

// Unlike close(), this keeps the handle, so isOpen() stays true and the descriptor remains
// reserved.
void TCPSocket::shutdown()
{
    std::shared_ptr<const Handle> handle;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        handle = m_handle;
    }
    if (handle) {
        handle->stopped.store(true);
        ::shutdown(handle->fd, SHUT_RDWR);
    }
}

void TCPSocket::close()
{
    replaceHandle(nullptr);
}

// After bind(0) and before accept, this gives the port the system picked.
std::uint16_t TCPSocket::localPort() const
{
    const auto handle = handleOrThrow("Couldn't get socket address.");
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (::getsockname(handle->fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throwLastError("Couldn't get socket address.");
    }
    return ntohs(address.sin_port);
}

// Takes ownership of the descriptor; a socket held before is shut down.
void TCPSocket::adopt(int handle)
{
    replaceHandle(std::make_shared<const Handle>(handle));
}

void TCPSocket::resetStreams()
{
    discardInput();
    discardOutput();
}

} // namespace quorva::io::net
