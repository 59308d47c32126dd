#pragma once

#include <cstdint>

namespace kelm::core {

// Suspends the calling thread for at least the given number of milliseconds.
void msleep(std::uint32_t milliseconds);

} // namespace kelm::core
