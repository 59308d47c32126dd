#pragma once

#include "vision/concurrent/Mutex.h"

namespace quorva::concurrent {

// Scoped guard: enters the mutex on construction and leaves it on destruction.
class Lock {
public:
    explicit Lock(Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~Lock() { m_mutex.unlock(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace quorva::concurrent
