#pragma once

#include <atomic>
#include <cstdint>

namespace quorva::util {

template <typename E> class Observable;

// Receiver of events of kind E. Destroying a listener does not remove it from its sources: the
// owner removes it first.
template <typename E> class Listener {
public:
    virtual ~Listener() = default;
    virtual void onEvent(const E& event) = 0;

    // Number of sources whose slot tables hold this listener.
    std::int32_t registrationCount() const { return m_registrations.load(); }

private:
    friend class Observable<E>;
    std::atomic<std::int32_t> m_registrations{0};
};

} // namespace quorva::util
