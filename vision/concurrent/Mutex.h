#pragma once

#include <mutex>

namespace quorva::concurrent {

// Re-entrant mutex: the holder may lock again and must unlock as often. Taken through Lock.
// Satisfies BasicLockable, so std::condition_variable_any can wait on it.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace quorva::concurrent
