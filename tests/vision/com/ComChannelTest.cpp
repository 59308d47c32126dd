/*
 * Runs Com channels over loopback sockets and checks how requests are matched with answers, what
 * may leave while one waits, which locks are held meanwhile and how errors end an exchange. Most
 * tests put one Com against a plain TCPSocket, so the test itself decides which bytes arrive and
 * when; the fixture joins two Coms instead. A request that waits needs a receive running on the
 * same channel, because its answer is read there, hence the ReceiveLoop beside it. Prototypes are
 * registered before a message for them can be read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/vision/com/ChannelFixture.h"
#include "tests/vision/com/ProbeMessage.h"
#include "vision/concurrent/Lock.h"
#include "vision/concurrent/Mutex.h"
#include "vision/io/com/Com.h"
#include "vision/io/com/ComException.h"
#include "vision/io/net/SocketException.h"

namespace {

using quorva::io::com::Com;
using quorva::io::com::ComException;
using quorva::io::com::Message;
using quorva::io::net::SocketException;
using quorva::io::net::TCPSocket;
using quorva::test::await;
using quorva::test::connectOverLoopback;
using quorva::test::peerClosed;
using quorva::test::probe;
using quorva::test::readExactly;
using quorva::test::ReceiveLoop;
using quorva::test::sendRaw;
using Bytes = std::vector<std::uint8_t>;

// The four bytes a message starts with on the wire, lowest byte first: 83 d6 2d 77 is the 32-bit
// value 0x772dd683. They are spelled out instead of taken from identifierOf, so a change in how
// identifiers are computed fails these tests.
const Bytes GetCameraConfigId = {0x83, 0xd6, 0x2d, 0x77};
const Bytes TestConnectionId = {0xd0, 0x48, 0x0f, 0x04};

// A server channel and a client channel connected over loopback. The server answers
// "GetCameraConfig" with its current value; the client reads the answer into `answer`.
class ChannelPairTest : public ::testing::Test {
protected:
    ChannelPairTest()
    {
        // The post-increment puts the old value in the answer, so the first one carries 100 and
        // served ends up as 100 plus the number of answers written.
        server.registerMessage(probe("GetCameraConfig", Message::RequestWithResponse,
                                     [this](auto& writer) { writer.writeInt32(served++); }));
        server.registerMessage(probe("TestConnection", Message::Request, {},
                                     [this](auto& /*reader*/) { ++keepAlives; }));
        // An answer comes back under the identifier of its request, so the client needs a
        // prototype of the same name to read it.
        client.registerMessage(probe("GetCameraConfig", Message::RequestWithResponse, {},
                                     [this](auto& reader) { answer = reader.readInt32(); }));
        connectOverLoopback(server, client);
    }

    Com server{true};
    Com client{false};
    std::atomic<std::int32_t> served{100};
    std::atomic<std::int32_t> answer{0};
    std::atomic<int> keepAlives{0};
};

// send() returns only after the client's receive thread has run the reader, so answer can be
// compared right away without a further wait.
TEST_F(ChannelPairTest, TypeThreeRequestReturnsWithItsAnswer)
{
    ReceiveLoop serverLoop(server);
    ReceiveLoop clientLoop(client);
    for (std::int32_t expected = 100; expected < 103; ++expected) {
        SCOPED_TRACE(expected);
        client.send(probe("GetCameraConfig", Message::RequestWithResponse));
        EXPECT_EQ(answer.load(), expected);
    }
}

// Four threads share one channel, each mixing ten requests with ten keep-alives. Requests take
// turns on it, so each answer finds the sender it belongs to.
TEST_F(ChannelPairTest, ConcurrentRequestsEachGetAnAnswer)
{
    ReceiveLoop serverLoop(server);
    ReceiveLoop clientLoop(client);
    std::vector<std::future<void>> senders;
    for (int t = 0; t < 4; ++t) {
        senders.push_back(std::async(std::launch::async, [this] {
            for (int i = 0; i < 10; ++i) {
                client.send(probe("GetCameraConfig", Message::RequestWithResponse));
                client.send(probe("TestConnection", Message::Request));
            }
        }));
    }
    for (auto& sender : senders) {
        EXPECT_NO_THROW(await(sender));
    }
    // Each request returned after its answer, so the count is final: 100 + 4 * 10 = 140. The
    // keep-alives may still be unread at this point because their send() does not wait for the
    // server.
    EXPECT_EQ(served.load(), 140);
    // The server handles messages in wire order, so its answer to one more request comes after
    // it has read every keep-alive.
    client.send(probe("GetCameraConfig", Message::RequestWithResponse));
    EXPECT_EQ(keepAlives.load(), 40);
}

// The peer stays silent at first, which leads through three stages: the wait times out, the
// channel takes another message, and the late answer counts as unrequested.
TEST(ComChannelTest, UnansweredRequestTimesOutAndFreesTheChannel)
{
    TCPSocket peer;
    Com client(false);
    std::atomic<int> answers{0};
    client.registerMessage(probe("GetCameraConfig", Message::RequestWithResponse, {},
                                 [&](auto& /*reader*/) { ++answers; }));
    connectOverLoopback(peer, client);
    ReceiveLoop loop(client);

    try {
        client.send(probe("GetCameraConfig", Message::RequestWithResponse));
        FAIL() << "request without answer returned";
    } catch (const ComException& e) {
        EXPECT_STREQ(e.what(), "Timeout while waiting for response.");
    }
    EXPECT_EQ(readExactly(peer, 4), GetCameraConfigId);

    // The channel is free for the next message at once.
    client.send(probe("TestConnection", Message::Request));
    EXPECT_EQ(readExactly(peer, 4), TestConnectionId);

    // An answer that comes too late is one nobody waits for.
    sendRaw(peer, GetCameraConfigId);
    EXPECT_EQ(loop.waitForEnd(), "Unexpected response received.");
    // The reader runs before the channel rejects the answer, so the late one is counted once even
    // though the loop ends with an error.
    EXPECT_EQ(answers.load(), 1);
}

TEST(ComChannelTest, OtherMessagesLeaveWhileARequestWaits)
{
    TCPSocket peer;
    Com client(false);
    client.registerMessage(probe("GetCameraConfig", Message::RequestWithResponse));
    connectOverLoopback(peer, client);
    ReceiveLoop loop(client);

    std::future<void> request = std::async(std::launch::async, [&] {
        client.send(probe("GetCameraConfig", Message::RequestWithResponse));
    });
    EXPECT_EQ(readExactly(peer, 4), GetCameraConfigId);
    // A keep-alive from another thread does not sit behind the pending request.
    std::future<void> keepAlive = std::async(
        std::launch::async, [&] { client.send(probe("TestConnection", Message::Request)); });
    // No answer has been sent yet, so these bytes can arrive only if the keep-alive passed the
    // waiting request.
    EXPECT_EQ(readExactly(peer, 4), TestConnectionId);
    await(keepAlive);
    sendRaw(peer, GetCameraConfigId);
    EXPECT_NO_THROW(await(request));
}

// receive() is called on the test thread, without a loop, so its exception can be caught here. The
// four bytes form a full answer; what is missing is a request waiting for it.
TEST(ComChannelTest, AnswerWithNothingPendingIsUnexpected)
{
    TCPSocket peer;
    Com client(false);
    client.registerMessage(probe("GetCameraConfig", Message::RequestWithResponse));
    connectOverLoopback(peer, client);
    sendRaw(peer, GetCameraConfigId);
    try {
        client.receive();
        FAIL() << "unrequested answer accepted";
    } catch (const ComException& e) {
        EXPECT_STREQ(e.what(), "Unexpected response received.");
    }
}

TEST(ComChannelTest, AnswerUnderAnotherIdentifierIsUnexpected)
{
    TCPSocket peer;
    Com client(false);
    client.registerMessage(probe("GetCameraConfig", Message::RequestWithResponse));
    // Registered so that the channel knows the message; otherwise the loop would end with
    // "Received message not registered." and the match with the pending request would not be
    // tested.
    client.registerMessage(probe("GetDatabase", Message::RequestWithResponse));
    connectOverLoopback(peer, client);
    ReceiveLoop loop(client);
    std::future<void> request = std::async(std::launch::async, [&] {
        client.send(probe("GetCameraConfig", Message::RequestWithResponse));
    });
    EXPECT_EQ(readExactly(peer, 4), GetCameraConfigId);
    const auto other = static_cast<std::uint32_t>(Message::identifierOf("GetDatabase"));
    sendRaw(peer, {static_cast<std::uint8_t>(other), static_cast<std::uint8_t>(other >> 8),
                   static_cast<std::uint8_t>(other >> 16), static_cast<std::uint8_t>(other >> 24)});
    EXPECT_EQ(loop.waitForEnd(), "Unexpected response received.");
    EXPECT_THROW(await(request), ComException); // its own answer never came
}

// A request whose connection ends while it waits fails with that connection's error at once,
// not with the time-out; each way of ending is a row.
TEST(ComChannelTest, ARequestWaitingWhenTheConnectionEndsFailsWithItsError)
{
    struct Row {
        const char* name;
        std::function<void(TCPSocket& peer, Com& client)> end;
        std::string error;
    };
    // A close by the peer reads as an orderly end of the stream, while shutdown() and reset()
    // abort the client's own read, so those two rows share a text.
    const std::vector<Row> rows{
        {"peer closes after reading it", [](TCPSocket& peer, Com&) { peer.close(); },
         "Connection closed by peer."},
        {"shut down from another thread", [](TCPSocket&, Com& client) { client.shutdown(); },
         "Couldn't read data. Details: Software caused connection abort"},
        {"reset from another thread", [](TCPSocket&, Com& client) { client.reset(); },
         "Couldn't read data. Details: Software caused connection abort"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TCPSocket peer;
        Com client(false);
        client.registerMessage(probe("GetCameraConfig", Message::RequestWithResponse));
        connectOverLoopback(peer, client);
        ReceiveLoop loop(client);
        std::future<void> request = std::async(std::launch::async, [&] {
            client.send(probe("GetCameraConfig", Message::RequestWithResponse));
        });
        // Wait until the request is out before ending the connection; ended earlier, send() could
        // fail while writing and report another error.
        EXPECT_EQ(readExactly(peer, 4), GetCameraConfigId);
        row.end(peer, client);
        // The channel's time-out is a ComException and the connection's error a SocketException,
        // so the type caught tells which of them released the request.
        try {
            await(request);
            ADD_FAILURE() << "request returned without answer";
        } catch (const ComException& e) {
            ADD_FAILURE() << e.what(); // the time-out, or another channel error
        } catch (const SocketException& e) {
            EXPECT_EQ(std::string(e.what()), row.error);
        }
        loop.waitForEnd();
    }
}

// Split in two halves, a request waits on one thread while other messages leave from another;
// the next request waits for the first exchange to end.
TEST(ComChannelTest, BegunRequestsAreAnsweredInTurnWhileOtherMessagesLeave)
{
    TCPSocket peer;
    Com client(false);
    std::vector<std::int32_t> answers;
    std::mutex answersMutex;
    client.registerMessage(
        probe("GetCameraConfig", Message::RequestWithResponse, {}, [&](auto& reader) {
            std::lock_guard<std::mutex> lock(answersMutex);
            answers.push_back(reader.readInt32());
        }));
    connectOverLoopback(peer, client);
    ReceiveLoop loop(client);

    const Bytes request = Com::frameOf(*probe("GetCameraConfig", Message::RequestWithResponse));
    const Com::PendingRequest first =
        client.beginRequest(Message::identifierOf("GetCameraConfig"), request);
    client.sendFrame(Com::frameOf(*probe("TestConnection", Message::Request)));
    EXPECT_EQ(readExactly(peer, 4), GetCameraConfigId);
    EXPECT_EQ(readExactly(peer, 4), TestConnectionId);
    // This call blocks until the first exchange is over, so it runs on another thread while this
    // one sends the first answer.
    std::future<Com::PendingRequest> second = std::async(std::launch::async, [&] {
        return client.beginRequest(Message::identifierOf("GetCameraConfig"), request);
    });
    sendRaw(peer, {0x83, 0xd6, 0x2d, 0x77, 1, 0, 0, 0});
    EXPECT_NO_THROW(client.awaitAnswer(first));
    const Com::PendingRequest secondRequest = await(second);
    EXPECT_EQ(readExactly(peer, 4), GetCameraConfigId); // only now on the wire
    sendRaw(peer, {0x83, 0xd6, 0x2d, 0x77, 2, 0, 0, 0});
    EXPECT_NO_THROW(client.awaitAnswer(secondRequest));
    std::lock_guard<std::mutex> lock(answersMutex);
    EXPECT_EQ(answers, (std::vector<std::int32_t>{1, 2}));
}

TEST(ComChannelTest, UnregisteredMessageEndsTheConnection)
{
    TCPSocket peer;
    Com server(true);
    server.registerMessage(probe("TestConnection", Message::Request));
    connectOverLoopback(server, peer);
    // The first four bytes name no registered message. Without a prototype the channel cannot tell
    // how far the body behind them reaches, so it has no way to find the next message.
    sendRaw(peer, {0x11, 0x22, 0x33, 0x44, 0xff, 0xff});
    try {
        server.receive();
        FAIL() << "unknown message dispatched";
    } catch (const ComException& e) {
        EXPECT_STREQ(e.what(), "Received message not registered.");
    }
    server.reset();
    EXPECT_FALSE(server.isOpen());
    EXPECT_TRUE(peerClosed(peer));
}

// A client that loses its connection while it holds its data lock resets the channel there,
// while the receive thread may be waiting for that very lock to run a handler.
TEST(ComChannelTest, ResetDoesNotWaitForAReceiveInProgress)
{
    TCPSocket peer;
    Com client(false);
    quorva::concurrent::Mutex dataLock;
    std::promise<void> handlerStarted;
    client.registerMessage(probe("Stream", Message::Notification, {}, [&](auto& reader) {
        handlerStarted.set_value();
        reader.readInt32();
    }));
    connectOverLoopback(peer, client);

    const auto stream = static_cast<std::uint32_t>(Message::identifierOf("Stream"));
    sendRaw(peer, {static_cast<std::uint8_t>(stream), static_cast<std::uint8_t>(stream >> 8),
                   static_cast<std::uint8_t>(stream >> 16), static_cast<std::uint8_t>(stream >> 24),
                   1, 0, 0, 0});
    // Identifier and integer make 8 bytes. Waiting for all of them lets the loop take the complete
    // message from the socket before reset() closes it.
    while (client.available() < 8) {
        client.waitReadable(50);
    }
    std::optional<ReceiveLoop> loop;
    {
        quorva::concurrent::Lock holding(dataLock);
        loop.emplace(client, &dataLock);
        // Once the socket is drained the receive thread holds the whole message in its buffer
        // and goes on to wait for dataLock.
        while (client.available() > 0) {
            client.waitReadable(1);
        }
        // If reset() waited for the running receive it would also wait for dataLock, which this
        // thread holds: a deadlock. On its own thread that shows as await running into its
        // time-out.
        std::future<void> reset = std::async(std::launch::async, [&] { client.reset(); });
        await(reset);
    }
    // The handler still runs on what was already buffered, then the closed socket ends the loop.
    std::future<void> started = handlerStarted.get_future();
    // This works whether or not the handler has already run, since the shared state keeps the
    // value. The handler could not start before the scope above released dataLock.
    await(started);
    EXPECT_FALSE(loop->waitForEnd().empty());
    EXPECT_TRUE(peerClosed(peer));
}

// The stream is cut after 0, 2, 4 and 10 bytes, and the receive has to report the same error
// wherever the message breaks off.
TEST(ComChannelTest, PeerClosingInsideABodyEndsTheReceive)
{
    struct Row {
        const char* name;
        Bytes sent;
    };
    const auto stream = static_cast<std::uint32_t>(Message::identifierOf("Stream"));
    const Bytes streamId = {
        static_cast<std::uint8_t>(stream), static_cast<std::uint8_t>(stream >> 8),
        static_cast<std::uint8_t>(stream >> 16), static_cast<std::uint8_t>(stream >> 24)};
    Bytes halfBody = streamId;
    // A string is a 4-byte length and then its characters: 5 are announced and 2 sent, so the
    // reader is left waiting for 3 more.
    halfBody.insert(halfBody.end(), {0x05, 0x00, 0x00, 0x00, 'a', 'b'});
    const Row rows[] = {
        {"nothing", {}},
        {"half identifier", {streamId[0], streamId[1]}},
        {"identifier only", streamId},
        {"half string", halfBody},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TCPSocket peer;
        Com client(false);
        client.registerMessage(
            probe("Stream", Message::Notification, {}, [](auto& reader) { reader.readString(); }));
        connectOverLoopback(peer, client);
        if (!row.sent.empty()) {
            sendRaw(peer, row.sent);
        }
        // Closed before receive() starts: the bytes already sent are still delivered, and the end
        // of the stream follows them.
        peer.close();
        try {
            client.receive();
            ADD_FAILURE() << "receive returned";
        } catch (const SocketException& e) {
            EXPECT_STREQ(e.what(), "Connection closed by peer.");
        }
    }
}

TEST(ComChannelTest, HandlerRunsInsideTheExtraMutex)
{
    TCPSocket peer;
    Com server(true);
    quorva::concurrent::Mutex serverLock;
    // Both flags start at the opposite of what is expected, so a handler that did not run would
    // fail the test too.
    bool heldDuringHandler = false;
    bool heldDuringAnswer = true;
    server.registerMessage(probe(
        "GetCameraConfig", Message::RequestWithResponse,
        [&](auto& /*writer*/) {
            // Another thread tries the lock, since that tells whether the thread running the
            // writer holds it; a successful try means it was free, hence the negation.
            heldDuringAnswer = !std::async(std::launch::async, [&] {
                                    const bool got = serverLock.try_lock();
                                    if (got) {
                                        serverLock.unlock();
                                    }
                                    return got;
                                }).get();
        },
        [&](auto& /*reader*/) {
            heldDuringHandler = !std::async(std::launch::async, [&] {
                                     const bool got = serverLock.try_lock();
                                     if (got) {
                                         serverLock.unlock();
                                     }
                                     return got;
                                 }).get();
        }));
    connectOverLoopback(server, peer);
    sendRaw(peer, GetCameraConfigId);
    server.receive(&serverLock);
    EXPECT_TRUE(heldDuringHandler);
    EXPECT_FALSE(heldDuringAnswer); // the answer is written outside the handler's lock
    EXPECT_EQ(readExactly(peer, 4), GetCameraConfigId);
}

// A body that takes another component's lock must not be written under the channel's send
// lock: a thread holding that component lock and sending would otherwise deadlock with it.
TEST(ComChannelTest, WritingABodyDoesNotHoldTheSendLock)
{
    TCPSocket peer;
    Com server(true);
    connectOverLoopback(server, peer);
    std::mutex componentLock;
    std::promise<void> bodyStarted;

    std::unique_lock<std::mutex> holding(componentLock);
    std::future<void> logUpdate = std::async(std::launch::async, [&] {
        server.send(probe("LogUpdate", Message::Notification, [&](auto& writer) {
            bodyStarted.set_value();
            std::lock_guard<std::mutex> copy(componentLock);
            writer.writeInt32(7);
        }));
    });
    // Wait until the writer is really running; otherwise Stream could leave before LogUpdate had
    // begun, and the test would pass without any contention.
    bodyStarted.get_future().wait();
    // The body writer now waits for componentLock, which this thread holds while it sends.
    std::future<void> stream = std::async(
        std::launch::async, [&] { server.send(probe("Stream", Message::Notification)); });
    await(stream);
    holding.unlock();
    await(logUpdate);

    const auto stream32 = static_cast<std::uint32_t>(Message::identifierOf("Stream"));
    // Stream was sent second but comes first on the wire, which the lowest byte of its identifier
    // shows.
    EXPECT_EQ(readExactly(peer, 4)[0], static_cast<std::uint8_t>(stream32));
    const Bytes log = readExactly(peer, 8);
    EXPECT_EQ(log[4], 7);
}

TEST(ComChannelTest, ReconnectsAtOnceAfterAClose)
{
    Com server(true);
    std::atomic<int> keepAlives{0};
    // Registered once for all three rounds: reset() drops the connection and its input but keeps
    // the prototypes.
    server.registerMessage(
        probe("TestConnection", Message::Request, {}, [&](auto& /*reader*/) { ++keepAlives; }));
    const std::uint16_t port = quorva::test::listenOnFreePort(server);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // The first round uses the listening socket set up above. Later rounds open it anew and
        // bind the same port right after the close, which must not be refused as still in use.
        if (round > 1) {
            server.open();
            ASSERT_NO_THROW(server.bind(port));
            server.listen();
        }
        Com client(false);
        client.open();
        client.connect("127.0.0.1", port);
        server.accept();
        // A keep-alive and the start of the next message; the start stays in the server's input
        // buffer when the connection ends, and must not leak into the next connection.
        sendRaw(client, {0xd0, 0x48, 0x0f, 0x04, 0xd0, 0x48});
        // All 6 bytes have to be there before receive(), so that it buffers them together and
        // leaves the unfinished start behind.
        while (server.available() < 6) {
            server.waitReadable(50);
        }
        server.receive();
        EXPECT_EQ(keepAlives.load(), round);
        // 4 of the 6 bytes were the keep-alive. Were the other 2 kept, the next round would begin
        // with d0 48 d0 48, which is not a registered identifier, and its receive would throw.
        EXPECT_EQ(server.bufferedInput(), 2U);
        server.reset();
    }
}

} // namespace
