/*
 * Drives a telnet shell over one blocking socket. connect() opens it, answers the prompts and
 * drains the greeting; command() then writes a line and reads until the shell falls quiet,
 * replying to option requests in between. Waits for more data go through pause(), which looks at
 * m_stopped between short sleeps. stop() is the one entry meant for another thread: it sets that
 * flag and shuts the socket down.
 */
#include "client/TelnetClient.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "vision/Exception.h"
#include "vision/io/net/SocketException.h"
#include "vision/util/Timer.h"

namespace quorva::com::client {

namespace {

// Telnet command bytes. WILL to DONT are consecutive, which the range test in command() relies on.
constexpr std::uint8_t IAC = 255;
constexpr std::uint8_t WILL = 251;
constexpr std::uint8_t WONT = 252;
constexpr std::uint8_t DO = 253;
constexpr std::uint8_t DONT = 254;
constexpr std::uint8_t SuppressGoAhead = 3;

} // namespace

TelnetClient::~TelnetClient()
{
    // The socket is closed here and not in stop(), which just shuts it down because another thread
    // may still be using it.
    m_socket.close();
}

void TelnetClient::stop()
{
    // The flag goes first: a thread whose socket call is ended by the shutdown then finds it set
    // at its next check.
    m_stopped.store(true);
    m_socket.shutdown();
}

void TelnetClient::throwIfStopped(const char* message)
{
    if (m_stopped.load()) {
        throw quorva::io::net::SocketException::fromErrno(message, EINTR);
    }
}

void TelnetClient::pause(int millis)
{
    // Bounds how long a stop can go unnoticed to about one slice. pause(250) sleeps twelve times
    // 20 ms and then 10 ms; the check after the loop catches a stop during the last slice.
    constexpr int Slice = 20;
    for (int slept = 0; slept < millis; slept += Slice) {
        throwIfStopped("Couldn't read data.");
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(Slice, millis - slept)));
    }
    throwIfStopped("Couldn't read data.");
}

void TelnetClient::sendByte(std::uint8_t byte)
{
    m_socket.send(&byte, 1);
}

bool TelnetClient::readByte(std::uint8_t& byte)
{
    // The rest of an option sequence can lag behind its IAC; never block on it for long.
    if (!m_socket.waitReadable(1000)) {
        return false;
    }
    return m_socket.receive(&byte, 1) == 1;
}

void TelnetClient::sendLine(const char* text)
{
    // Unlike command(), this neither doubles 255 bytes nor reads an answer, so the login can wait
    // for the next prompt itself.
    if (text != nullptr && text[0] != '\0') {
        m_socket.send(text, std::strlen(text));
    }
    m_socket.send("\r\n", 2);
}

// Reads single bytes so that nothing after the ':' is consumed. Option requests met here are
// discarded without a reply. connect() passes the same running timer for both prompts: if the
// first takes 7 s, the second has 3 s left.
void TelnetClient::waitForPrompt(const quorva::util::Timer& timer)
{
    for (;;) {
        throwIfStopped("Couldn't read data.");
        if (m_socket.available() > 0) {
            std::uint8_t byte = 0;
            if (readByte(byte) && byte == ':') {
                return;
            }
        } else {
            pause(100);
        }
        // Checked on every byte too, so a shell that talks without ever prompting times out.
        if (timer.elapsedMicros() > LoginTimeoutMicros) {
            throw quorva::Exception("Telnet timeout");
        }
    }
}

void TelnetClient::connect(const char* host, const char* login, const char* password,
                           std::uint16_t port)
{
    m_socket.open();
    // After the open: a stop that came before it finds no socket to shut down.
    throwIfStopped("Connecting to host failed.");
    m_socket.connect(host, port, ConnectTimeoutMillis);

    if (login != nullptr && password != nullptr) {
        quorva::util::Timer timer;
        timer.start();
        waitForPrompt(timer);
        sendLine(login);
        waitForPrompt(timer);
        sendLine(password);
    }

    // Gives the greeting time to begin. The loop below then ends once 100 ms pass with nothing to
    // read.
    pause(200);
    quorva::util::Timer drain;
    drain.start();
    std::uint8_t discard[128];
    for (;;) {
        while (m_socket.available() > 0) {
            // The limit is tested after each block inside the inner loop, because a shell that
            // keeps sending would never let that loop run dry.
            if (m_socket.receive(discard, sizeof discard) <= 0 ||
                drain.elapsedMicros() > AnswerLimitMicros) {
                return;
            }
        }
        pause(100);
        if (m_socket.available() <= 0) {
            return;
        }
    }
}

void TelnetClient::command(const char* line)
{
    if (line != nullptr) {
        for (const char* p = line; *p != '\0'; ++p) {
            // Where char is signed, a 255 byte in the line is negative and would not compare equal
            // to IAC without this cast.
            const auto byte = static_cast<std::uint8_t>(*p);
            sendByte(byte);
            // A single 255 would be taken by the other end as the start of a telnet command.
            if (byte == IAC) {
                sendByte(IAC);
            }
        }
    }
    m_socket.send("\r\n", 2);
    // The read loop ends at once when nothing is available, so the answer gets a moment to arrive
    // first.
    pause(100);

    quorva::util::Timer timer;
    timer.start();
    while (m_socket.available() > 0) {
        throwIfStopped("Couldn't read data.");
        std::uint8_t byte = 0;
        if (!readByte(byte)) {
            return; // the camera closed the connection
        }
        if (byte == IAC) {
            std::uint8_t cmd = 0;
            if (!readByte(cmd)) {
                return;
            }
            // These four commands are followed by an option byte, which has to be read here or it
            // would be taken for answer text.
            if (cmd >= WILL && cmd <= DONT) {
                std::uint8_t option = 0;
                if (!readByte(option)) {
                    return;
                }
                std::uint8_t reply;
                // DO is answered with WILL or WONT, and WILL with DO or DONT. For example, DO 1
                // gets WONT 1, while WILL 3 gets DO 3.
                if (option == SuppressGoAhead) {
                    reply = (cmd == DO) ? WILL : DO;
                } else {
                    reply = (cmd == DO) ? WONT : DONT;
                }
                sendByte(IAC);
                sendByte(reply);
                sendByte(option);
            }
            // 255 is an escaped data byte and anything below 251 a command without option:
            // both are skipped like answer text.
        }
        if (timer.elapsedMicros() > AnswerLimitMicros) {
            return;
        }
        // Waits just when the buffer has run empty. Bytes that arrive within the 250 ms keep the
        // loop going; otherwise its condition ends it.
        if (m_socket.available() <= 0) {
            pause(250);
        }
    }
}

} // namespace quorva::com::client
