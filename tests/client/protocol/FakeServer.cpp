/*
 * Plays the server side of the protocol for client tests, on a background thread. The constructor
 * starts listening and launches serve(), which accepts a client, sends the hello and enters a loop
 * that decodes a request, records it and may answer it. Test threads follow that loop through the
 * recorded list, which m_mutex guards and m_changed announces. Answers and pushed messages share
 * one send path with its own mutex, so two messages cannot mix. The server thread reads the
 * configuration records without a lock, so a test sets them before it connects.
 */
#include "tests/client/protocol/FakeServer.h"

#include "vision/Version.h"
#include "vision/io/com/Message.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/ConfigurationBody.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/StreamingFlagsBody.h"
#include "vision/io/serialization/TemplateBody.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"
#include "vision/io/serialization/TimeStampBody.h"

namespace quorva::test {

namespace ser = quorva::io::serialization;
using quorva::io::com::Message;

namespace {

// Keeps a copy of every byte read, so a request's body can be compared byte for byte.
class RecordingSource : public ser::ByteSource {
public:
    explicit RecordingSource(ser::ByteSource& inner) : m_inner(inner) {}
    // Copies after the inner read has returned, so a read that throws adds nothing to the
    // recording.
    void read(std::uint8_t* data, std::size_t length) override
    {
        m_inner.read(data, length);
        m_bytes.insert(m_bytes.end(), data, data + length);
    }
    std::vector<std::uint8_t> take()
    {
        // The swap leaves m_bytes empty, so the next call returns just the bytes read since this
        // one.
        std::vector<std::uint8_t> bytes;
        bytes.swap(m_bytes);
        return bytes;
    }

private:
    ser::ByteSource& m_inner;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

FakeServer::FakeServer() : FakeServer(Options{}) {}

FakeServer::FakeServer(Options options) : m_options(std::move(options))
{
    m_socket.open();
    // Port 0 lets the system pick a free port, so the number is known only after the bind. It is
    // stored before the thread starts because port() reads it without a lock.
    m_socket.bind(0);
    m_socket.listen();
    m_port = m_socket.localPort();
    // Started last, with the socket already listening, so a client may connect before serve() has
    // reached accept().
    m_thread = std::thread([this] { serve(); });
}

FakeServer::~FakeServer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under m_mutex, so a stalled readRequests() cannot miss it between testing its
        // predicate and going to sleep.
        m_stopping = true;
        m_stop.notify_all();
    }
    // The shutdown ends a blocking call on the socket in the server thread; the join then waits
    // for that thread while the members it uses still exist.
    m_socket.shutdown();
    m_thread.join();
}

std::vector<std::uint8_t> FakeServer::helloBytes(std::int32_t major, std::int32_t minor,
                                                 std::int32_t patch, std::int32_t build,
                                                 std::int32_t width, std::int32_t height)
{
    ser::MemorySink sink;
    ser::BinaryWriter writer(sink);
    for (const std::int32_t value : {major, minor, patch, build, width, height}) {
        writer.writeInt32(value);
    }
    return sink.take();
}

void FakeServer::push(const std::string& name, const std::function<void(ser::BinaryWriter&)>& body)
{
    ser::MemorySink sink;
    ser::BinaryWriter writer(sink);
    // The identifier comes first and the body follows with no length, the same layout
    // readRequests() decodes. An empty function gives a message that is just the identifier.
    writer.writeInt32(Message::identifierOf(name));
    if (body) {
        body(writer);
    }
    pushRaw(sink.bytes());
}

void FakeServer::pushRaw(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_socket.send(bytes.data(), bytes.size());
}

void FakeServer::drop()
{
    m_socket.shutdown();
}

bool FakeServer::waitFor(const std::string& name, std::size_t count,
                         std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts from the start of the recording, so requests that came before the call count too: a
    // count of 2 is met at once if two are already there.
    return m_changed.wait_for(lock, timeout, [&] {
        std::size_t seen = 0;
        for (const Received& r : m_received) {
            seen += r.name == name ? 1 : 0;
        }
        return seen >= count;
    });
}

std::vector<FakeServer::Received> FakeServer::received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::size_t FakeServer::countOf(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t seen = 0;
    for (const Received& r : m_received) {
        seen += r.name == name ? 1 : 0;
    }
    return seen;
}

bool FakeServer::waitForEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_ended is set whichever way serve() finishes, so this also turns true after closeAfterHello
    // or an unknown identifier.
    return m_changed.wait_for(lock, timeout, [&] { return m_ended; });
}

void FakeServer::serve()
{
    try {
        m_socket.accept();
        if (m_options.hello.empty()) {
            const Version& v = Version::singleton();
            m_options.hello = helloBytes(v.major(), v.minor(), v.patch(), v.build(),
                                         m_options.imageWidth, m_options.imageHeight);
        }
        pushRaw(m_options.hello);
        if (m_options.closeAfterHello) {
            m_socket.shutdown();
        } else {
            const database::DatabaseConfig config = templates.getConfig();
            // Needed before the first request, since SetDatabaseComparator parameters are decoded
            // by the comparator's name.
            m_comparatorName = config.implementation->name();
            readRequests();
        }
    } catch (const std::exception&) {
        // The connection ended; the test looks at what was recorded.
    }
    // Reached after a normal return and after a caught exception alike, so waitForEnd() is woken
    // in both cases.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

void FakeServer::readRequests()
{
    RecordingSource source(m_socket);
    ser::BinaryReader reader(source);
    for (;;) {
        const std::int32_t id = reader.readInt32();
        // Drops the identifier's bytes, so the recorded body starts right behind them.
        source.take();
        std::string name;
        for (const char* known :
             {"GetCameraConfig", "GetAnalyzerConfig", "GetDatabase", "GetBreakupConfig",
              "TestConnection", "SetCameraConfig", "SetAnalyzerConfig", "SetBreakupConfig",
              "SetDatabase", "SetDatabaseConfig", "SetDatabaseComparator", "ConfigStreaming",
              "SetSystemTime", "ServerShutdown", "ConfigLogging", "SetCameraSource",
              "UnsetCameraSource", "GetCamImgOverridden"}) {
            if (Message::identifierOf(known) == id) {
                name = known;
            }
        }
        // Stays empty for a request that gets no answer. TestConnection and ServerShutdown match
        // no branch below, so they are taken to have no body either.
        std::function<void(ser::BinaryWriter&)> answer;
        if (name == "GetCameraConfig") {
            answer = [this](ser::BinaryWriter& w) { ser::writeCameraConfig(w, camera); };
        } else if (name == "GetAnalyzerConfig") {
            answer = [this](ser::BinaryWriter& w) { ser::writeAnalyzerConfig(w, analyzer); };
        } else if (name == "GetDatabase") {
            answer = [this](ser::BinaryWriter& w) {
                ser::writeTemplateDatabase(w, ser::DatabaseContents::capture(templates));
            };
        } else if (name == "GetBreakupConfig") {
            answer = [this](ser::BinaryWriter& w) { ser::writeBreakupConfig(w, divider); };
        } else if (name == "SetCameraConfig") {
            // With no length in the stream, a body has to be decoded to find where the next
            // identifier begins; the decoded value is discarded.
            ser::readCameraConfig(reader);
        } else if (name == "SetAnalyzerConfig") {
            ser::readAnalyzerConfig(reader);
        } else if (name == "SetBreakupConfig") {
            ser::readBreakupConfig(reader);
        } else if (name == "SetDatabase") {
            const ser::DatabaseContents contents = ser::readTemplateDatabase(reader);
            m_comparatorName = contents.config.implementation->name();
        } else if (name == "SetDatabaseConfig") {
            m_comparatorName = ser::readDatabaseConfig(reader).implementation->name();
        } else if (name == "SetDatabaseComparator") {
            ser::readComparatorParameters(reader, m_comparatorName);
        } else if (name == "ConfigStreaming") {
            ser::readStreamingFlags(reader);
        } else if (name == "SetSystemTime") {
            ser::readTimeStamp(reader);
        } else if (name == "ConfigLogging") {
            reader.readBool();
            answer = [this](ser::BinaryWriter& w) { ser::writeLoggingState(w, loggingState); };
        } else if (name == "SetCameraSource") {
            image::Image image;
            ser::readImage(reader, image);
            // Stored before the request is recorded, so a test woken by waitFor("SetCameraSource")
            // already sees the flag.
            imageOverridden.store(true);
        } else if (name == "UnsetCameraSource") {
            imageOverridden.store(false);
        } else if (name == "GetCamImgOverridden") {
            answer = [this](ser::BinaryWriter& w) { w.writeBool(imageOverridden.load()); };
        } else if (name.empty()) {
            name = "unknown";
        }
        {
            // Recorded before the answer goes out, so once the client has its answer the test
            // finds the request in the list. The lock ends with this block and is not held while
            // sending.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.push_back({name, source.take()});
            m_changed.notify_all();
        }
        if (answer && m_options.answerRequests &&
            (name != "ConfigLogging" || m_options.answerLogging)) {
            push(name, answer);
        }
        if (name == "unknown") {
            // The end of an unknown body cannot be found, so reading on would take body bytes for
            // identifiers.
            return;
        }
        if (m_options.stallAfterConnect && name == "GetBreakupConfig") {
            // Relies on GetBreakupConfig being the last request of a connect. The wait releases
            // m_mutex, so received() and countOf() keep working until the destructor sets
            // m_stopping.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_stop.wait(lock, [this] { return m_stopping; });
            return;
        }
    }
}

} // namespace quorva::test
