// The message channel on the loopback: what sending a Stream with both camera images costs the
// server's sender thread (CPU per frame, TCP segments per frame), and how long reading a
// SetCameraSource takes; each next to the same bytes moved with one large send or receive, the
// loopback's own yardstick.
#include <benchmark/benchmark.h>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "client/messages/SetCameraSource.h"
#include "server/TcpAcceptor.h"
#include "server/messages/HandlerMessage.h"
#include "server/messages/Stream.h"
#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"
#include "vision/io/com/Com.h"
#include "vision/io/serialization/ImageBody.h"

namespace {

using quorva::image::Image;
using quorva::io::com::Com;

Image patterned(std::int16_t width, std::int16_t height)
{
    Image image(width, height);
    for (std::int32_t i = 0; i < image.sizeInBytes(); ++i) {
        image.data()[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    }
    return image;
}

std::uint32_t segmentsOut(int descriptor)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return 0;
    }
    return info.tcpi_segs_out;
}

// A connected pair on the loopback: `server` is accepted the way the camera server accepts its
// peers (send time-out, no Nagle delay), `peer` is the client end.
struct Connection {
    Connection()
    {
        quorva::com::server::TcpAcceptor acceptor;
        acceptor.listen(0);
        peer.open();
        peer.connect("127.0.0.1", acceptor.localPort());
        descriptor = acceptor.accept();
        server.adopt(descriptor);
    }
    Com server{true};
    quorva::io::net::TCPSocket peer;
    int descriptor = -1;
};

// Receives everything the server end sends and counts it: through the socket's buffered input
// stream as a client reads a Stream, or (yardstick) in large pieces straight from the socket.
class Drain {
public:
    enum class Reading { Buffered, Raw };
    // Buffered reads take one frame of frameBytes at a time.
    Drain(quorva::io::net::TCPSocket& socket, Reading reading, std::size_t frameBytes)
        : m_socket(socket), m_reading(reading), m_frameBytes(frameBytes),
          m_thread([this] { run(); })
    {
    }
    ~Drain()
    {
        m_socket.shutdown();
        m_thread.join();
    }
    Drain(const Drain&) = delete;
    Drain& operator=(const Drain&) = delete;

    void waitFor(std::uint64_t total)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_received >= total || m_closed; });
    }

private:
    void run()
    {
        std::vector<std::uint8_t> buffer(std::max<std::size_t>(m_frameBytes, 1 << 16));
        for (;;) {
            std::int32_t got = 0;
            try {
                if (m_reading == Reading::Raw) {
                    got = m_socket.receive(buffer.data(), static_cast<std::int32_t>(buffer.size()));
                } else {
                    m_socket.read(buffer.data(), m_frameBytes);
                    got = static_cast<std::int32_t>(m_frameBytes);
                }
            } catch (...) {
                got = 0;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (got <= 0) {
                m_closed = true;
                m_changed.notify_all();
                return;
            }
            m_received += static_cast<std::uint64_t>(got);
            m_changed.notify_all();
        }
    }

    quorva::io::net::TCPSocket& m_socket;
    const Reading m_reading;
    const std::size_t m_frameBytes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_received = 0;
    bool m_closed = false;
    std::thread m_thread;
};

std::vector<std::uint8_t> streamFrame(const Image& original, const Image& binarized)
{
    const quorva::analysis::Frame frame;
    const quorva::database::Matchings matchings;
    quorva::com::server::messages::Stream stream(15, &original, &binarized, &frame, &matchings);
    return Com::frameOf(stream);
}

// One Stream a frame, each waited for until the peer has taken it in full, as at 10 frames a
// second. CPU is the sending thread's; on the loopback it includes the receiving side's
// protocol work, which runs in the sender's context.
void BM_SendStreamBothImages(benchmark::State& state)
{
    const auto width = static_cast<std::int16_t>(state.range(0));
    const auto height = static_cast<std::int16_t>(state.range(1));
    const Image original = patterned(width, height);
    const Image binarized = patterned(width, height);
    const std::vector<std::uint8_t> bytes = streamFrame(original, binarized);
    Connection connection;
    Drain drain(connection.peer, Drain::Reading::Buffered, bytes.size());
    std::uint64_t total = 0;
    const std::uint32_t segmentsBefore = segmentsOut(connection.descriptor);
    for (auto _ : state) {
        connection.server.sendFrame(bytes);
        total += bytes.size();
        drain.waitFor(total);
    }
    state.counters["segments_per_frame"] =
        benchmark::Counter(static_cast<double>(segmentsOut(connection.descriptor) - segmentsBefore),
                           benchmark::Counter::kAvgIterations);
    state.counters["frame_bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SendStreamBothImages)->Args({640, 480})->Unit(benchmark::kMillisecond);

// The yardstick: the same bytes in one send.
void BM_SendLoopbackYardstick(benchmark::State& state)
{
    const auto width = static_cast<std::int16_t>(state.range(0));
    const auto height = static_cast<std::int16_t>(state.range(1));
    const std::vector<std::uint8_t> bytes =
        streamFrame(patterned(width, height), patterned(width, height));
    Connection connection;
    Drain drain(connection.peer, Drain::Reading::Raw, bytes.size());
    std::uint64_t total = 0;
    const std::uint32_t segmentsBefore = segmentsOut(connection.descriptor);
    for (auto _ : state) {
        connection.server.quorva::io::net::TCPSocket::send(bytes.data(), bytes.size());
        total += bytes.size();
        drain.waitFor(total);
    }
    state.counters["segments_per_frame"] =
        benchmark::Counter(static_cast<double>(segmentsOut(connection.descriptor) - segmentsBefore),
                           benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SendLoopbackYardstick)->Args({640, 480})->Unit(benchmark::kMillisecond);

// Sends prepared bytes on request from its own thread, so the reading thread's time is the
// read alone.
class Pitcher {
public:
    Pitcher(quorva::io::net::TCPSocket& socket, std::vector<std::uint8_t> bytes)
        : m_socket(socket), m_bytes(std::move(bytes)), m_thread([this] { run(); })
    {
    }
    ~Pitcher()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Pitcher(const Pitcher&) = delete;
    Pitcher& operator=(const Pitcher&) = delete;

    void pitch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_wanted;
        }
        m_wake.notify_all();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_quit || m_wanted > 0; });
            if (m_quit) {
                return;
            }
            --m_wanted;
            lock.unlock();
            m_socket.send(m_bytes.data(), m_bytes.size());
            lock.lock();
        }
    }

    quorva::io::net::TCPSocket& m_socket;
    const std::vector<std::uint8_t> m_bytes;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::uint64_t m_wanted = 0;
    bool m_quit = false;
    std::thread m_thread;
};

std::vector<std::uint8_t> cameraSourceFrame(std::int16_t width, std::int16_t height)
{
    quorva::com::client::messages::SetCameraSource message(
        std::make_shared<const Image>(patterned(width, height)));
    return Com::frameOf(message);
}

// The test-tool server's read of a SetCameraSource: identifier, header and pixels through the
// channel's buffered input stream, into an image.
void BM_ReadSetCameraSource(benchmark::State& state)
{
    const auto width = static_cast<std::int16_t>(state.range(0));
    const auto height = static_cast<std::int16_t>(state.range(1));
    Connection connection;
    Image image;
    connection.server.registerMessage(
        std::make_unique<quorva::com::server::messages::HandlerMessage>(
            "SetCameraSource", quorva::io::com::Message::Request,
            [&image](quorva::io::serialization::BinaryReader& reader) {
                quorva::io::serialization::readImage(reader, image);
            }));
    Pitcher pitcher(connection.peer, cameraSourceFrame(width, height));
    for (auto _ : state) {
        pitcher.pitch();
        connection.server.receive();
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * image.sizeInBytes());
}
BENCHMARK(BM_ReadSetCameraSource)
    ->Args({640, 480})
    ->Args({2560, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardsticks: the same bytes received straight from the socket in large pieces, and in
// pieces of the stream buffer's size (the least a reader through that buffer must do).
void BM_ReadLoopbackYardstick(benchmark::State& state)
{
    const auto width = static_cast<std::int16_t>(state.range(0));
    const auto height = static_cast<std::int16_t>(state.range(1));
    const auto piece = static_cast<std::size_t>(state.range(2));
    Connection connection;
    const std::vector<std::uint8_t> bytes = cameraSourceFrame(width, height);
    std::vector<std::uint8_t> target(bytes.size());
    Pitcher pitcher(connection.peer, bytes);
    for (auto _ : state) {
        pitcher.pitch();
        std::size_t received = 0;
        while (received < target.size()) {
            const std::int32_t got = connection.server.quorva::io::net::TCPSocket::receive(
                target.data() + received,
                static_cast<std::int32_t>(std::min(target.size() - received, piece)));
            if (got <= 0) {
                state.SkipWithError("peer closed");
                return;
            }
            received += static_cast<std::size_t>(got);
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadLoopbackYardstick)
    ->Args({640, 480, 1 << 20})
    ->Args({640, 480, 1024})
    ->Args({2560, 1920, 1 << 20})
    ->Args({2560, 1920, 1024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
