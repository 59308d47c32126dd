#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace quorva::util {

// Stopwatch on the monotonic clock; used for frame timing and the auto-save interval.
class Timer {
public:
    // Stores the current time as the start.
    void start() { m_start = std::chrono::steady_clock::now(); }

    // Microseconds since start(), truncated; 0 when the timer was never started.
    std::int64_t elapsedMicros() const
    {
        if (!m_start) {
            return 0;
        }
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - *m_start)
            .count();
    }

    bool isStarted() const { return m_start.has_value(); }

private:
    std::optional<std::chrono::steady_clock::time_point> m_start;
};

} // namespace quorva::util
