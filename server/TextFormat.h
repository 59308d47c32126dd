#pragma once

#include <cstdint>
#include <string>

namespace quorva::com::server {

// printf's "%.2f" without the locale: the decimal point is always '.'.
std::string formatFixed2(double value);

// printf's "%i", locale-free.
std::string formatInt(std::int64_t value);

// The bytes of a received line as printable text for the log: control bytes and bytes above 126
// as \xHH, so that a hostile request cannot mangle the log.
std::string printable(const std::string& bytes);

} // namespace quorva::com::server
