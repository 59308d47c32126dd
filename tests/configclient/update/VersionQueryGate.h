#pragma once

// Holds the fake update service's answers to the version query until opened, so that a test can
// act while a check is under way.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "tests/updateclient/FakeUpdateService.h"

namespace dolvane::test {

class VersionQueryGate {
public:
    // The service's handler: waits (at most 30 s) for open(), then answers with success.
    kelm::test::SoapAnswer wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_open; });
        return kelm::test::FakeUpdateService::versionInfo("BRAKSO-SUCCESS");
    }
    // True once a query waits at the gate.
    bool waitForQuery()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_entered > 0; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_entered = 0;
};

} // namespace dolvane::test
