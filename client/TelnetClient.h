#pragma once

#include <atomic>
#include <cstdint>

#include "vision/io/net/TCPSocket.h"
#include "vision/util/Timer.h"

namespace quorva::com::client {

// Logs into a smart camera's shell over telnet and runs shell commands one line at a time
// without looking at their output. It speaks just enough telnet to get past the login prompt and
// refuses every option except suppress-go-ahead. Used by one worker thread; no lock.
class TelnetClient {
public:
    static constexpr std::uint16_t DefaultPort = 23;
    // Both login prompts must arrive within this time.
    static constexpr std::int64_t LoginTimeoutMicros = 10'000'000;
    // Longest time the TCP connect may take (a camera that drops the attempt).
    static constexpr std::int32_t ConnectTimeoutMillis = 5000;
    // Longest time one command's answer (or the greeting) is read before the rest is left for
    // the next command: a shell that never stops talking cannot hold the caller forever.
    static constexpr std::int64_t AnswerLimitMicros = 10'000'000;

    TelnetClient() = default;
    virtual ~TelnetClient();
    TelnetClient(const TelnetClient&) = delete;
    TelnetClient& operator=(const TelnetClient&) = delete;

    // Connects to the host (dotted IPv4 address or name) within ConnectTimeoutMillis and, when
    // both login and password are given, answers the login and password prompts (any ':' ends
    // a prompt); then drains the greeting. Throws SocketException "Connecting to host failed."
    // or quorva::Exception "Telnet timeout".
    void connect(const char* host, const char* login, const char* password,
                 std::uint16_t port = DefaultPort);

    // Sends the line (IAC bytes doubled) and a line end, then reads and discards the answer
    // until the camera has been quiet for 250 ms, answering option negotiation on the way.
    void command(const char* line);

    // Sends the text unchanged in one send, then "\r\n" in a second; null sends only "\r\n".
    void sendLine(const char* text);

    // From another thread: ends a connect, a login or a command in progress at once (it throws
    // SocketException with the "interrupted" code) and every later call. The object is done.
    void stop();

private:
    void waitForPrompt(const quorva::util::Timer& timer);
    // Sleeps in short slices; throws once stop() was called.
    void pause(int millis);
    void throwIfStopped(const char* message);
    void sendByte(std::uint8_t byte);
    // Reads one byte, waiting at most a second for it; false when none came or the peer left.
    bool readByte(std::uint8_t& byte);

    quorva::io::net::TCPSocket m_socket;
    std::atomic<bool> m_stopped{false};
};

} // namespace quorva::com::client
