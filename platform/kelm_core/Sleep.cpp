/*
 * Blocks the calling thread through the standard sleep_for, which may return later than asked.
 */
#include "platform/kelm_core/Sleep.h"

#include <chrono>
#include <thread>

namespace kelm::core {

void msleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace kelm::core
