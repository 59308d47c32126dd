#pragma once

#include <cstdint>

namespace quorva::util {

// Local wall-clock time stamp with millisecond resolution.
struct DateTime {
    // Reads the local time now; IsUTC is false.
    DateTime();

    // A time stamp from its fields (used by readers of the binary and XML forms).
    static DateTime fromFields(std::int32_t millisecond, std::int32_t second, std::int32_t minute,
                               std::int32_t hour, std::int32_t day, std::int32_t month,
                               std::int32_t year, bool isUtc);

    std::int32_t millisecond = 0;
    std::int32_t second = 0;
    std::int32_t minute = 0;
    std::int32_t hour = 0;
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    bool IsUTC = true;

    bool operator==(const DateTime&) const = default;

private:
    struct NoClock {};
    explicit DateTime(NoClock) {}
};

} // namespace quorva::util
