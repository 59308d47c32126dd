// What the real quorva_server program spends per frame while a robot controller polls
// "RV Objects" back to back on the text command port: each reply waits for the next frame, so
// one iteration is one frame. The counter server_cpu_ms_per_frame is the CPU time of all the
// server's threads divided by the frames, with its log window on a (virtual) display and
// headless. The program runs in a network namespace of its own (the fixed ports), the window
// case under xvfb-run; QUORVA_BENCH_SERVER names another build of the program to compare with.

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/integration/ServerProcess.h"
#include "tests/server/WireClient.h"

namespace {

using quorva::test::Millis;
using quorva::test::ServerProcess;
using quorva::test::WireClient;

// CPU time in nanoseconds that the process's threads have used (their scheduler statistics).
std::int64_t processCpuNanos(pid_t pid)
{
    std::int64_t total = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "schedstat");
        std::int64_t onCpu = 0;
        if (stat >> onCpu) {
            total += onCpu;
        }
    }
    return total;
}

bool replyLine(WireClient& robot)
{
    std::string line;
    while (line.empty() || line.back() != '\n') {
        const auto byte = robot.receive(1, Millis(5000));
        if (!byte) {
            return false;
        }
        line += *byte;
    }
    return true;
}

// Requests that fill the log window to its line limit (10000 lines, two per request).
constexpr int FillRequests = 5500;

void serverCpuPerPolledFrame(benchmark::State& state, bool window)
{
    if (window && std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display (xvfb-run missing)");
        return;
    }
    const char* program = std::getenv("QUORVA_BENCH_SERVER");
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quorva_bench_server_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const ServerProcess::Environment environment =
        window ? ServerProcess::Environment{{"QT_QPA_PLATFORM", std::nullopt}}
               : ServerProcess::Environment{{"DISPLAY", std::nullopt},
                                            {"WAYLAND_DISPLAY", std::nullopt},
                                            {"QT_QPA_PLATFORM", "offscreen"}};
    {
        ServerProcess server(program != nullptr ? program : QUORVA_SERVER_PROGRAM, dir,
                             environment);
        if (!server.waitForOutput("Telnet server waiting for connection...")) {
            state.SkipWithError("the server did not start");
            return;
        }
        WireClient robot(9999);
        if (!robot.receive(32)) {
            state.SkipWithError("no greeting on 9999");
            return;
        }
        // A server that has run for a while: its log window holds as many lines as it keeps
        // (two per request), and the first frames, which also pay for the start, are over.
        for (int i = 0; i < FillRequests; ++i) {
            robot.send("VERSION\r\n");
            replyLine(robot);
        }
        for (int i = 0; i < 10; ++i) {
            robot.send("RV Objects\r\n");
            replyLine(robot);
        }
        const std::int64_t before = processCpuNanos(server.pid());
        std::int64_t frames = 0;
        for (auto _ : state) {
            if (!robot.send("RV Objects\r\n") || !replyLine(robot)) {
                state.SkipWithError("no reply");
                break;
            }
            ++frames;
        }
        const std::int64_t cpu = processCpuNanos(server.pid()) - before;
        state.counters["server_cpu_ms_per_frame"] =
            frames > 0 ? static_cast<double>(cpu) / 1e6 / static_cast<double>(frames) : 0.0;
        server.signal(SIGTERM);
        server.waitForExit();
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(serverCpuPerPolledFrame, window, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(serverCpuPerPolledFrame, headless, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Once more inside a network of its own, with a virtual display where xvfb-run exists.
    if (std::getenv("QUORVA_BENCH_OWN_NETWORK") == nullptr) {
        ::setenv("QUORVA_BENCH_OWN_NETWORK", "1", 1);
        std::vector<std::string> command{QUORVA_RUN_IN_NETNS};
        if (::access(QUORVA_XVFB_RUN, X_OK) == 0) {
            command.insert(command.end(), {QUORVA_XVFB_RUN, "-a", "-s", "-screen 0 1280x800x24"});
        }
        std::error_code error;
        command.push_back(std::filesystem::read_symlink("/proc/self/exe", error).string());
        for (int i = 1; i < argc; ++i) {
            command.emplace_back(argv[i]);
        }
        std::vector<char*> args;
        for (std::string& part : command) {
            args.push_back(part.data());
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        return 127;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
