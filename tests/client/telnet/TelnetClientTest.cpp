/*
 * Tests the telnet client against a small shell on the loopback interface, whose behaviour each
 * test supplies as a script. The script runs on the shell's own thread and stores what it receives
 * in locals of the test, so a test calls finish() to join that thread before it checks them. The
 * cases cover login prompts, the bytes of a command, option negotiation, and the ways a connection
 * can fail, time out or be stopped. Scripts read exact byte counts, so a change in what the client
 * sends also needs new counts there.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "client/TelnetClient.h"
#include "tests/support/ClosedPort.h"
#include "tests/vision/net/SilentPort.h"
#include "vision/Exception.h"
#include "vision/io/net/SocketException.h"

using quorva::com::client::TelnetClient;

namespace {

// A one-connection scripted shell on a free loopback port.
class FakeShell {
public:
    using Script = std::function<void(int fd)>;

    // Binds to port 0 and asks the system which port it chose. Listening begins before the thread
    // starts, so a client can connect even if accept() has not been reached yet.
    explicit FakeShell(Script script)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(m_listen, 1), 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this, script = std::move(script)] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd >= 0) {
                // Bounds each receive at 20 s, so a script that waits for bytes the client does
                // not send still ends and can be joined.
                timeval tv{20, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                script(fd);
                ::close(fd);
            }
        });
    }

    // The shutdown wakes an accept() that no client has answered, which would otherwise block the
    // join. The descriptor is closed after the join, when the thread can no longer use it.
    ~FakeShell()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        finish();
        ::close(m_listen);
    }

    // Waits for the script to end, so what it recorded can be read safely.
    void finish()
    {
        // A test may already have called finish() when the destructor calls it again; joining
        // twice would throw.
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    std::uint16_t port() const { return m_port; }

    // MSG_NOSIGNAL turns a send to a departed client into an error return; otherwise SIGPIPE could
    // end the whole test process.
    static void sendText(int fd, const std::string& text)
    {
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

    // Reads exactly n bytes (or fewer when the peer leaves or 20 s pass).
    static std::string receive(int fd, std::size_t n)
    {
        std::string out;
        char c;
        // Reading byte by byte leaves anything after the n-th byte for the next call. A closed
        // connection returns 0 and a time-out -1, and both end the loop with what has arrived so
        // far.
        while (out.size() < n && ::recv(fd, &c, 1, 0) == 1) {
            out.push_back(c);
        }
        return out;
    }

private:
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v));
    }
    return s;
}

TEST(TelnetClientTest, LogsInAtEachColonAndRunsCommandWithIacDoubled)
{
    std::string login, password, command;
    FakeShell shell([&](int fd) {
        FakeShell::sendText(fd, "camera login:");
        // "admin" and CR LF make 7 bytes; the password below is 2 bytes and CR LF, so 4.
        login = FakeShell::receive(fd, 7);
        FakeShell::sendText(fd, "Password:");
        password = FakeShell::receive(fd, 4);
        FakeShell::sendText(fd, "Welcome to the camera\r\n# ");
        // The command has 4 bytes, its 255 is doubled to make 5, and CR LF brings it to 7.
        command = FakeShell::receive(fd, 7);
        FakeShell::sendText(fd, "done\r\n# ");
    });

    TelnetClient client;
    client.connect("127.0.0.1", "admin", "p\xff", shell.port());
    // The literal is split because a hex escape takes in all hex digits that follow, and "c" is
    // one.
    client.command("ab\xff"
                   "c");
    shell.finish();
    EXPECT_EQ(login, "admin\r\n");
    // The password goes out as it stands: no IAC doubling.
    EXPECT_EQ(password, "p\xff\r\n");
    EXPECT_EQ(command, "ab\xff\xff"
                       "c\r\n");
}

TEST(TelnetClientTest, EmptyLoginStillAnswersBothPrompts)
{
    std::string answers;
    FakeShell shell([&](int fd) {
        FakeShell::sendText(fd, "login:");
        // An empty name is still a line, so CR LF alone is expected; the password is answered the
        // same way, giving 4 bytes in all.
        answers += FakeShell::receive(fd, 2);
        FakeShell::sendText(fd, "password:");
        answers += FakeShell::receive(fd, 2);
    });
    TelnetClient client;
    client.connect("127.0.0.1", "", "", shell.port());
    shell.finish();
    EXPECT_EQ(answers, "\r\n\r\n");
}

TEST(TelnetClientTest, WithoutCredentialsNoPromptIsAwaited)
{
    std::string received;
    // Sends no prompt at all. Null credentials, unlike the empty strings above, must make
    // connect() skip the login, or it would wait here until it timed out.
    FakeShell shell([&](int fd) { received = FakeShell::receive(fd, 4); });
    TelnetClient client;
    client.connect("127.0.0.1", nullptr, nullptr, shell.port());
    client.command("ls");
    shell.finish();
    EXPECT_EQ(received, "ls\r\n");
}

TEST(TelnetClientTest, OptionNegotiationIsAnsweredAsATable)
{
    struct Row {
        const char* name;
        std::string offer;
        std::string reply;
    };
    // After 255 comes the verb (251 WILL, 252 WONT, 253 DO, 254 DONT), then the option. DO ECHO,
    // 255 253 1, is refused with WONT, 255 252 1, while DO for option 3 is accepted with WILL, 255
    // 251 3.
    const Row rows[] = {
        {"DO ECHO", bytes({255, 253, 1}), bytes({255, 252, 1})},
        {"WILL ECHO", bytes({255, 251, 1}), bytes({255, 254, 1})},
        {"DO suppress-go-ahead", bytes({255, 253, 3}), bytes({255, 251, 3})},
        {"WILL suppress-go-ahead", bytes({255, 251, 3}), bytes({255, 253, 3})},
        {"DONT terminal type", bytes({255, 254, 24}), bytes({255, 254, 24})},
        {"WONT suppress-go-ahead", bytes({255, 252, 3}), bytes({255, 253, 3})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string reply;
        // The shell takes one connection, so each row gets a new shell and client.
        FakeShell shell([&](int fd) {
            FakeShell::receive(fd, 3); // "x\r\n"
            // Text, an escaped 255, a go-ahead, then the offer: only the offer is answered.
            FakeShell::sendText(fd, "out" + bytes({255, 255, 255, 249}) + row.offer + "put");
            // These are the first bytes after the command, so a wrong reply to the escaped 255 or
            // the go-ahead would show up here in place of the expected one.
            reply = FakeShell::receive(fd, 3);
        });
        TelnetClient client;
        client.connect("127.0.0.1", nullptr, nullptr, shell.port());
        client.command("x");
        shell.finish();
        EXPECT_EQ(reply, row.reply);
    }
}

TEST(TelnetClientTest, FloodWithoutPromptTimesOut)
{
    // Declared before the shell, so it outlives the thread that reads it.
    std::atomic<bool> stop{false};
    FakeShell shell([&](int fd) {
        // No colon ever arrives, yet data does every few milliseconds. The time-out must therefore
        // cover the whole wait for a prompt and not restart with each read.
        const std::string chunk(64, 'x');
        while (!stop.load()) {
            if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    TelnetClient client;
    try {
        client.connect("127.0.0.1", "root", "secret", shell.port());
        ADD_FAILURE() << "connect returned without a prompt";
    } catch (const quorva::Exception& e) {
        EXPECT_STREQ(e.what(), "Telnet timeout");
    }
    // Ends the flood before the shell's destructor joins its thread.
    stop.store(true);
}

TEST(TelnetClientTest, SilentShellAfterLoginTimesOut)
{
    FakeShell shell([&](int fd) {
        FakeShell::sendText(fd, "login:");
        // Takes "root" and CR LF, 6 bytes. The password prompt is then held back, so the client
        // times out at the second step of the login.
        FakeShell::receive(fd, 6);
        FakeShell::receive(fd, 1); // waits until the client gives up and leaves
    });
    TelnetClient client;
    EXPECT_THROW(client.connect("127.0.0.1", "root", "pw", shell.port()), quorva::Exception);
}

TEST(TelnetClientTest, RefusedConnectionIsASocketException)
{
    TelnetClient client;
    try {
        client.connect("127.0.0.1", "root", "pw", quorva::test::closedPort());
        ADD_FAILURE() << "connect to a closed port succeeded";
    } catch (const quorva::io::net::SocketException& e) {
        // rfind with position 0 tests for a prefix; the system's details after it may vary.
        EXPECT_EQ(std::string(e.what()).rfind("Connecting to host failed.", 0), 0u) << e.what();
    }
}

TEST(TelnetClientTest, CommandAfterTheCameraLeftDoesNotHang)
{
    // Returns after "ls" and CR LF, whereupon the shell's thread closes the connection.
    FakeShell shell([&](int fd) { FakeShell::receive(fd, 4); });
    TelnetClient client;
    client.connect("127.0.0.1", nullptr, nullptr, shell.port());
    client.command("ls");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The shell has closed: the next command either fails to send or returns at once.
    try {
        // Sent twice because the first send after the peer has closed can still succeed locally;
        // the error often shows at the next one. Either outcome passes, as the test is about
        // returning at all.
        client.command("ls");
        client.command("ls");
    } catch (const quorva::io::net::SocketException&) {
    }
}

// A camera that drops the attempt ends the connect within the connect time-out; a stop from
// another thread ends the connect, or a login whose prompt never comes, at once.
TEST(TelnetClientTest, ConnectAndLoginEndAtTheTimeOutOrAtAStop)
{
    quorva::test::SilentPort silent;
    std::atomic<bool> shellDone{false};
    // Accepts and reads but sends nothing, so a login waits for its first prompt. It serves one
    // connection, hence a single row uses it.
    FakeShell mute([&](int fd) {
        while (!shellDone.load() && FakeShell::receive(fd, 1).size() == 1) {
        }
    });
    struct Row {
        const char* name;
        std::uint16_t port;
        bool stop;
        std::string error;
    };
    // The start of the text tells where the stop struck: while connecting for the silent host,
    // while reading the prompt for the mute shell.
    const std::vector<Row> rows{
        {"silent host, no stop", silent.port(), false,
         "Connecting to host failed. Details: Connection timed out"},
        {"silent host, stopped", silent.port(), true,
         "Connecting to host failed. Details: Interrupted function call"},
        {"no prompt, stopped", mute.port(), true,
         "Couldn't read data. Details: Interrupted function call"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TelnetClient client;
        // Runs on another thread so this one can call stop() and limit the wait. The future is
        // declared after the client, so its destructor waits for the task before the client is
        // destroyed.
        std::future<std::string> done = std::async(std::launch::async, [&] {
            try {
                client.connect("127.0.0.1", "root", "pw", row.port);
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
            return std::string("connected");
        });
        if (row.stop) {
            // Gives the task time to be blocked in the connect or the login before it is stopped.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            client.stop();
        }
        ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(done.get(), row.error);
    }
    shellDone.store(true);
}

} // namespace
