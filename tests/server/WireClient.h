#pragma once

// A raw loopback peer for the servers' tests, written on plain POSIX sockets so that the tests do
// not rely on the channel code they check. Every wait has a deadline.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorva::test {

using Millis = std::chrono::milliseconds;

// A TCP port (or UDP port) on 127.0.0.1 that was free a moment ago.
std::uint16_t freeTcpPort();
std::uint16_t freeUdpPort();

// The wire identifier of a message name: h = 31 * h + c over the signed bytes and the NUL.
std::int32_t messageId(const std::string& name);

// Little-endian encoders and decoders.
std::string le16(std::int16_t v);
std::string le32(std::int32_t v);
std::string le64(std::int64_t v);
std::int16_t readLe16(const std::string& s, std::size_t offset);
std::int32_t readLe32(const std::string& s, std::size_t offset);
std::int64_t readLe64(const std::string& s, std::size_t offset);
std::string idBytes(const std::string& name);

class WireClient {
public:
    // Connects to 127.0.0.1:port, retrying until the deadline; connected() tells the outcome.
    explicit WireClient(std::uint16_t port, Millis deadline = Millis(10000));
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool connected() const { return m_fd >= 0; }

    // Sends all bytes; false when the peer is gone.
    bool send(const std::string& bytes);

    // Exactly n bytes, or nothing when the deadline passes or the peer closes first.
    std::optional<std::string> receive(std::size_t n, Millis deadline = Millis(10000));

    // Whatever arrives until the deadline or the close of the peer.
    std::string receiveFor(Millis duration);

    // True when the peer closes the connection before the deadline (data before it is dropped).
    bool waitForClose(Millis deadline = Millis(10000));

    // Stops reading without closing: the peer's sends start to block once the buffers fill.
    void shrinkReceiveBuffer();

    void close();

private:
    int m_fd = -1;
};

// A UDP socket bound to 127.0.0.1:port.
class UdpReceiver {
public:
    explicit UdpReceiver(std::uint16_t port);
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    bool bound() const { return m_fd >= 0; }
    std::optional<std::string> receive(Millis deadline = Millis(10000));

private:
    int m_fd = -1;
};

} // namespace quorva::test
