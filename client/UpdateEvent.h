#pragma once

#include <cstdint>

namespace quorva::com::client {

class Client;

// What changed in a protocol client. Delivered synchronously on the thread that made the
// change; valid only during the call.
struct UpdateEvent {
    static constexpr std::int32_t ConnectionChanged = 0;
    static constexpr std::int32_t NewData = 2;
    static constexpr std::int32_t DatabaseChanged = 3;
    static constexpr std::int32_t CameraConfigChanged = 4;
    static constexpr std::int32_t AnalyzerConfigChanged = 5;
    static constexpr std::int32_t DatabaseConfigChanged = 6;
    static constexpr std::int32_t ComparatorConfigChanged = 7;
    static constexpr std::int32_t BreakupConfigChanged = 8;
    // The answer to setServerLogging has replaced the server-log mirror's loggers.
    static constexpr std::int32_t ServerLogsReplaced = 9;

    Client* source = nullptr;
    std::int32_t kind = ConnectionChanged;
};

} // namespace quorva::com::client
