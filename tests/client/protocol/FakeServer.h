#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vision/analysis/AnalyzerConfig.h"
#include "vision/breakup/BreakupConfig.h"
#include "vision/camera/CameraConfig.h"
#include "vision/database/Database.h"
#include "vision/io/net/TCPSocket.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/logging/LoggingSnapshot.h"

namespace quorva::test {

// A scripted camera server on a loopback port chosen at run time: it accepts one client, sends
// the hello record it is given, answers the four Get requests of a connect with its records,
// then reads every request (recording its name and body bytes) and answers ConfigLogging with
// its logging state. The test pushes notifications and raw bytes from its own thread.
class FakeServer {
public:
    struct Options {
        // Sent right after accepting; empty means the proper 24-byte hello of this version.
        std::vector<std::uint8_t> hello;
        bool closeAfterHello = false;
        // Read the Get requests but never answer (a stalled server).
        bool answerRequests = true;
        // Answer ConfigLogging with loggingState; false leaves the answer to the test.
        bool answerLogging = true;
        // After answering the connect's four requests, read nothing more (a hung server).
        bool stallAfterConnect = false;
        std::int32_t imageWidth = 640;
        std::int32_t imageHeight = 480;
    };
    struct Received {
        std::string name;
        std::vector<std::uint8_t> body;
    };

    FakeServer();
    explicit FakeServer(Options options);
    ~FakeServer();

    std::uint16_t port() const { return m_port; }

    // Records answered to the Get requests and ConfigLogging (set before the client connects).
    camera::CameraConfig camera;
    analysis::AnalyzerConfig analyzer;
    database::Database templates;
    breakup::BreakupConfig divider;
    logging::LoggingSnapshot loggingState;
    // The test-tool channel's override: set by SetCameraSource, cleared by UnsetCameraSource,
    // answered to GetCamImgOverridden.
    std::atomic<bool> imageOverridden{false};

    static std::vector<std::uint8_t> helloBytes(std::int32_t major, std::int32_t minor,
                                                std::int32_t patch, std::int32_t build,
                                                std::int32_t width, std::int32_t height);

    // A notification or raw bytes to the client, from any thread.
    void push(const std::string& name,
              const std::function<void(io::serialization::BinaryWriter&)>& body);
    void pushRaw(const std::vector<std::uint8_t>& bytes);
    // Shuts the connection down (the server goes away).
    void drop();

    // Waits until `count` requests of that name have arrived; false after the time-out.
    bool waitFor(const std::string& name, std::size_t count = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<Received> received();
    std::size_t countOf(const std::string& name);
    // True once the client's connection has ended (the server's read failed).
    bool waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    void serve();
    void readRequests();

    Options m_options;
    io::net::TCPSocket m_socket;
    std::uint16_t m_port = 0;
    std::mutex m_sendMutex;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Received> m_received;
    bool m_ended = false;
    std::string m_comparatorName;
    bool m_stopping = false;
    std::condition_variable m_stop;
    std::thread m_thread;
};

} // namespace quorva::test
