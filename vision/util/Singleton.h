#pragma once

namespace quorva::util {

// Base of the process-wide components. A singleton class T derives from Singleton<T> and offers
// a static singleton() accessor returning a function-local static instance.
template <typename T> class Singleton {
public:
    virtual ~Singleton() = default;

protected:
    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};

} // namespace quorva::util
