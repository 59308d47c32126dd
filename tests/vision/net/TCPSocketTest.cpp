/*
 * Runs TCPSocket against real loopback connections, covering its life from open, bind and listen
 * through accept or connect to shutdown and close. Most tests get a connected pair from
 * connectOverLoopback, after which the listening object itself holds the accepted connection.
 * Calls expected to block run on a second thread through std::async, and failureOf collects the
 * message they ended with. Errors are checked by their text or code, so the wording of
 * SocketException is part of what these tests fix.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/vision/net/Loopback.h"
#include "tests/vision/net/SilentPort.h"
#include "vision/io/net/SocketException.h"
#include "vision/io/net/TCPSocket.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"

namespace {

using quorva::io::net::SocketException;
using quorva::io::net::TCPSocket;
using quorva::test::connectOverLoopback;
using quorva::test::listenOnFreePort;

// Generous on purpose for slow machines: it is used up only when a blocked call is never woken.
constexpr auto TestTimeout = std::chrono::seconds(20);

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const char* text, const std::string& prefix)
{
    return std::string(text).rfind(prefix, 0) == 0;
}

// The text of the SocketException a call on another thread ended with ("" when it returned);
// aborts when the call is not woken within the time-out, since its thread cannot be joined.
std::string failureOf(std::future<void>& done)
{
    // A plain test failure would not be enough here: the future comes from std::async, and its
    // destructor waits for the task, so the whole run would hang.
    if (done.wait_for(TestTimeout) != std::future_status::ready) {
        std::fputs("blocked call was not woken\n", stderr);
        std::abort();
    }
    // get() rethrows on this thread what the task threw. An exception of another type is not
    // caught here and fails the calling test.
    try {
        done.get();
    } catch (const SocketException& e) {
        return e.what();
    }
    return "";
}

TEST(TCPSocketTest, OpeningAnOpenSocketKeepsIt)
{
    TCPSocket socket;
    const std::uint16_t port = listenOnFreePort(socket);
    // A second open that made a new handle would lose the binding, and the port would no longer
    // match. UDPSocket differs: there a second open throws.
    socket.open();
    EXPECT_TRUE(socket.isOpen());
    EXPECT_EQ(socket.localPort(), port);
}

TEST(TCPSocketTest, AcceptFreesThePortForTheNextListener)
{
    TCPSocket server;
    TCPSocket client;
    connectOverLoopback(server, client);
    // An accepted connection has the same local port as its listener, so this is the port that was
    // listened on.
    const std::uint16_t port = server.localPort();

    // The accepted connection still uses the port; binding again must work at once.
    TCPSocket next;
    next.open();
    ASSERT_NO_THROW(next.bind(port));
    next.listen();
    TCPSocket secondClient;
    secondClient.open();
    ASSERT_NO_THROW(secondClient.connect("127.0.0.1", port));
    next.accept();

    // Sending a byte through proves that the second client reached the new listener and not the
    // older connection on the same port.
    const std::uint8_t byte = 42;
    secondClient.send(&byte, 1);
    std::uint8_t got = 0;
    ASSERT_EQ(next.receive(&got, 1), 1);
    EXPECT_EQ(got, 42);
}

TEST(TCPSocketTest, ListeningAgainRightAfterClosingTheConnection)
{
    TCPSocket server;
    TCPSocket client;
    connectOverLoopback(server, client);
    const std::uint16_t port = server.localPort();
    // The side that closes first keeps its address pair in the TIME_WAIT state for a while, and a
    // plain bind to that port could then be refused.
    server.close(); // the server side closes first, leaving its end lingering
    client.close();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TCPSocket again;
        again.open();
        ASSERT_NO_THROW(again.bind(port));
        again.listen();
        TCPSocket peer;
        peer.open();
        ASSERT_NO_THROW(peer.connect("127.0.0.1", port));
        again.accept();
        // Closing before the peer does leaves a lingering end on the port again, so the next round
        // meets the same condition.
        again.close();
    }
}

TEST(TCPSocketTest, ShutdownWakesABlockedAccept)
{
    TCPSocket listener;
    listenOnFreePort(listener);
    // The async policy matters: a deferred task would run only inside get(), and wait_for would
    // report it as deferred, which failureOf treats as a call that was never woken.
    std::future<void> done = std::async(std::launch::async, [&] { listener.accept(); });
    // Whether the shutdown lands before or during the accept, the accept must fail.
    listener.shutdown();
    const std::string text = failureOf(done);
    EXPECT_TRUE(startsWith(text.c_str(), "Error accepting connection. Details: ")) << text;
}

TEST(TCPSocketTest, ShutdownWakesABlockedRead)
{
    TCPSocket server;
    TCPSocket client;
    connectOverLoopback(server, client);
    std::future<void> done = std::async(std::launch::async, [&] {
        quorva::io::serialization::BinaryReader reader(server);
        reader.readInt32();
    });
    // The test shuts down its own end, not the client's; the reader sees that as the end of the
    // stream, with the same message as a real close by the peer.
    server.shutdown();
    EXPECT_EQ(failureOf(done), "Connection closed by peer.");
}

TEST(TCPSocketTest, PeerClosingMidValueEndsTheRead)
{
    TCPSocket server;
    TCPSocket client;
    connectOverLoopback(server, client);
    // An int32 needs 4 bytes, so the reader takes these 2 and then meets the close while still
    // waiting for the rest.
    const std::uint8_t half[2] = {1, 2};
    client.send(half, 2);
    client.close();
    quorva::io::serialization::BinaryReader reader(server);
    try {
        reader.readInt32();
        FAIL() << "read past the peer's close returned";
    } catch (const SocketException& e) {
        EXPECT_STREQ(e.what(), "Connection closed by peer.");
    }
    // A raw receive reports the close as 0 bytes.
    std::uint8_t byte = 0;
    EXPECT_EQ(server.receive(&byte, 1), 0);
}

TEST(TCPSocketTest, StreamsCarryBodiesBothWays)
{
    TCPSocket server;
    TCPSocket client;
    connectOverLoopback(server, client);
    quorva::io::serialization::BinaryWriter writer(client);
    // At 1500 characters the string does not fit one 1024-byte block, so it crosses a block border
    // on its way.
    const std::string text(1500, 'x');
    writer.writeString(text);
    writer.writeInt16(-2);
    // Without the flush the last part would stay in the client's buffer and the reads below would
    // wait for it.
    client.flush();

    quorva::io::serialization::BinaryReader reader(server);
    EXPECT_EQ(reader.readString(), text);
    EXPECT_EQ(reader.readInt16(), -2);
    // An empty buffer shows that the reader consumed exactly what the writer produced, with no
    // stray bytes after the int16.
    EXPECT_EQ(server.bufferedInput(), 0U);
}

TEST(TCPSocketTest, AvailableCountsWaitingBytes)
{
    TCPSocket server;
    TCPSocket client;
    connectOverLoopback(server, client);
    EXPECT_EQ(server.available(), 0);
    const std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
    client.send(bytes, 5);
    // Sending and arriving are separate events even on loopback, so the count is read only after
    // the socket reports input.
    ASSERT_TRUE(server.waitReadable(20000));
    // Loopback delivers the block at once; wait for all of it without assuming timing.
    while (server.available() < 5) {
        server.waitReadable(50);
    }
    EXPECT_EQ(server.available(), 5);
}

TEST(TCPSocketTest, TryReceiveTakesWhatHasArrivedWithoutWaiting)
{
    TCPSocket server;
    TCPSocket client;
    connectOverLoopback(server, client);
    std::uint8_t in[8] = {};
    // Nothing has been sent yet: the call must return at once with WouldBlock, neither waiting nor
    // reporting 0, which would mean a close.
    EXPECT_EQ(server.tryReceive(in, 8), TCPSocket::WouldBlock);
    const std::uint8_t bytes[3] = {7, 8, 9};
    client.send(bytes, 3);
    ASSERT_TRUE(server.waitReadable(20000));
    EXPECT_EQ(server.tryReceive(in, 8), 3);
    EXPECT_EQ(in[2], 9);
    EXPECT_EQ(server.tryReceive(in, 8), TCPSocket::WouldBlock);
    client.close();
    // A close counts as readable too, so this wait ends when the close arrives; without it the
    // next call could still return WouldBlock.
    ASSERT_TRUE(server.waitReadable(20000));
    EXPECT_EQ(server.tryReceive(in, 8), 0) << "a closed peer is not an idle one";
}

TEST(TCPSocketTest, SendToAResetPeerFailsWithoutKillingTheProcess)
{
    TCPSocket server;
    const std::uint16_t port = listenOnFreePort(server);
    // A plain peer whose close is a reset, as when the peer process dies.
    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(peer, -1);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ASSERT_EQ(::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    server.accept();
    // Lingering switched on with a time of 0 makes close drop the connection with a reset instead
    // of the normal closing exchange.
    const linger hard{1, 0};
    ASSERT_EQ(::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard)), 0);
    ::close(peer);

    // A failing send must not raise SIGPIPE, which by default ends the process (the default is
    // restored here in case the test runner inherited an ignored SIGPIPE).
    std::signal(SIGPIPE, SIG_DFL);
    // The first failure reports the reset; the sends after it meet a broken pipe.
    const std::vector<std::uint8_t> block(4096, 7);
    std::vector<std::string> failures;
    // Some sends may succeed before the reset is noticed, so the loop counts failures, not calls.
    // Three are needed to get past the first error to the ones that follow it, and the limit of
    // 1000 ends the loop if failures never come.
    for (int i = 0; i < 1000 && failures.size() < 3; ++i) {
        try {
            server.send(block.data(), block.size());
        } catch (const SocketException& e) {
            failures.emplace_back(e.what());
        }
    }
    ASSERT_EQ(failures.size(), 3U);
    for (const std::string& text : failures) {
        EXPECT_TRUE(startsWith(text.c_str(), "Couldn't send data. Details: ")) << text;
    }
}

TEST(TCPSocketTest, ConnectToAPortWithoutListenerIsRefused)
{
    std::uint16_t port = 0;
    {
        // The probe obtains a free port number from the system but never listens on it, so a
        // connect there is refused.
        TCPSocket probe;
        probe.open();
        probe.bind(0);
        port = probe.localPort();
    }
    TCPSocket client;
    client.open();
    try {
        client.connect("127.0.0.1", port);
        FAIL() << "connect succeeded without a listener";
    } catch (const SocketException& e) {
        EXPECT_STREQ(e.what(), "Connecting to host failed. Details: Connection refused");
        // 10061 is the socket code that ECONNREFUSED is reported with.
        EXPECT_EQ(e.code(), 10061);
    }
}

// A host that drops the attempt: the deadline ends the connect with the timed-out code, a stop
// from another thread ends it with the interrupted code (also when the stop came first).
TEST(TCPSocketTest, ConnectToASilentHostEndsAtTheDeadlineOrAtAStop)
{
    // Declared outside the loop because its queue must stay full for every row.
    quorva::test::SilentPort silent;
    struct Row {
        const char* name;
        std::int32_t timeoutMillis;
        bool stop;
        std::int32_t code;
    };
    // The 60000 ms row lies well beyond the 20 s that failureOf waits, so a stop that was ignored
    // could not pass by simply running into the deadline.
    const std::vector<Row> rows{
        {"deadline", 300, false, 10060},
        {"stop while connecting", -1, true, 10004},
        {"stop before the deadline", 60000, true, 10004},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TCPSocket client;
        client.open();
        std::future<void> done = std::async(std::launch::async, [&] {
            client.connect("127.0.0.1", silent.port(), row.timeoutMillis);
        });
        if (row.stop) {
            // Gives the connect time to get under way, so the stop normally meets a call that is
            // already waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            client.shutdown();
        }
        const std::string failure = failureOf(done);
        EXPECT_TRUE(startsWith(failure.c_str(), "Connecting to host failed. Details: ")) << failure;
        EXPECT_EQ(failure, std::string("Connecting to host failed. Details: ") +
                               SocketException::describe(row.code));
    }
}

TEST(TCPSocketTest, HostNamesAreLookedUp)
{
    TCPSocket listener;
    const std::uint16_t port = listenOnFreePort(listener);
    TCPSocket client;
    client.open();
    // The connect succeeds before accept is called, because the system completes the handshake
    // through the listen backlog.
    client.connect("localhost", port, 5000);
    listener.accept();
    const std::uint8_t byte = 42;
    client.send(&byte, 1);
    std::uint8_t in = 0;
    EXPECT_EQ(listener.receive(&in, 1), 1);
    EXPECT_EQ(in, 42);

    TCPSocket nowhere;
    nowhere.open();
    try {
        // The top-level name "invalid" is reserved and never resolves, so the lookup must fail
        // whatever network the test runs on.
        nowhere.connect("no-such-host.invalid", port, 5000);
        FAIL() << "an unknown name connected";
    } catch (const SocketException& e) {
        // Not found, or no resolver to ask at all.
        EXPECT_TRUE(e.code() == SocketException::HostNotFound ||
                    e.code() == SocketException::TryAgain)
            << e.what();
        EXPECT_TRUE(startsWith(e.what(), "Connecting to host failed. Details: ")) << e.what();
    }
}

TEST(TCPSocketTest, AnAcceptedConnectionsSendGivesUpOnAPeerThatDoesNotRead)
{
    TCPSocket server;
    const std::uint16_t port = listenOnFreePort(server);
    TCPSocket peer;
    peer.open();
    peer.connect("127.0.0.1", port);
    // The 200 given to accept applies to the connection it produces: a later send that makes no
    // progress ends with an exception instead of blocking.
    server.accept(200);
    const std::vector<std::uint8_t> block(1 << 20, 7);
    try {
        // The peer never receives, so the socket buffers on both sides fill up after part of the
        // 64 blocks of 1 MiB, and the next send stalls.
        for (int i = 0; i < 64; ++i) {
            server.send(block.data(), block.size());
        }
        FAIL() << "64 MiB went to a peer that reads nothing";
    } catch (const SocketException& e) {
        EXPECT_TRUE(startsWith(e.what(), "Couldn't send data. Details: ")) << e.what();
    }
}

// Unlike accept, acceptHandle returns the new handle to its caller and leaves the listener in
// place; the lambdas close the handle they would get.
TEST(TCPSocketTest, ShutdownWakesAnAcceptHandleAndKeepsFailingIt)
{
    TCPSocket listener;
    listenOnFreePort(listener);
    std::future<void> done =
        std::async(std::launch::async, [&] { ::close(listener.acceptHandle(0)); });
    // Lets the other thread reach the blocking accept, so that shutdown has something to wake.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listener.shutdown();
    EXPECT_TRUE(startsWith(failureOf(done).c_str(), "Error accepting connection.")) << "woken";
    // The shutdown must last: a second accept has to fail as well, not block anew. It runs on its
    // own thread so that failureOf can detect a hang.
    std::future<void> again =
        std::async(std::launch::async, [&] { ::close(listener.acceptHandle(0)); });
    EXPECT_TRUE(startsWith(failureOf(again).c_str(), "Error accepting connection."));
}

TEST(TCPSocketTest, ClosedSocketReportsEachOperationsMessage)
{
    TCPSocket socket;
    const std::uint8_t byte = 0;
    std::uint8_t in = 0;
    struct Row {
        const char* message;
        std::function<void()> call;
    };
    // The socket is never opened, so each call fails on its missing handle. The lambdas hold
    // references to the locals above and are run only within this test.
    const std::vector<Row> rows = {
        {"Couldn't send data.", [&] { socket.send(&byte, 1); }},
        {"Couldn't read data.", [&] { socket.receive(&in, 1); }},
        {"Couldn't read data.", [&] { socket.tryReceive(&in, 1); }},
        {"Error getting number of available bytes.", [&] { socket.available(); }},
        {"Error getting number of available bytes.", [&] { socket.waitReadable(0); }},
        {"Binding socket failed.", [&] { socket.bind(0); }},
        {"Error listening.", [&] { socket.listen(); }},
        {"Error accepting connection.", [&] { socket.accept(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        try {
            row.call();
            ADD_FAILURE() << "no exception";
        } catch (const SocketException& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string(row.message) + " Details: Socket operation on nonsocket");
            // 10038 is the code for both EBADF and ENOTSOCK, so a closed socket reads as
            // "nonsocket" in the text.
            EXPECT_EQ(e.code(), 10038);
        }
    }
}

} // namespace
