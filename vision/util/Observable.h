#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "vision/util/Listener.h"

namespace quorva::util {

namespace detail {
// Logs a WARNING that a source's listener table is full. Defined beside the logging registry.
void reportListenerTableFull(std::int32_t capacity);
} // namespace detail

// Source of events of kind E with 32 listener slots. Listeners are called in the order they were
// added, synchronously on the publishing thread. The slots are guarded by a short mutex that is
// never held while a listener runs: a pass works on a copy of the slots taken at its start, so
// listeners may add or remove listeners (theirs or others) from inside onEvent.
template <typename E>
class Observable {
public:
    static constexpr std::int32_t MaxListeners = 32;

    virtual ~Observable() = default;

    // Appends the listener; a full table leaves everything unchanged and logs a WARNING.
    // A listener added twice is called twice per event.
    void addListener(Listener<E>* listener)
    {
        {
            std::lock_guard<std::mutex> guard(m_slotMutex);
            if (m_count < MaxListeners) {
                m_slots[static_cast<std::size_t>(m_count)] = listener;
                ++m_count;
                ++listener->m_registrations;
                return;
            }
        }
        detail::reportListenerTableFull(MaxListeners);
    }

    // Removes the first slot holding the listener and moves later slots down; false when the
    // listener is not registered.
    bool removeListener(Listener<E>* listener)
    {
        std::lock_guard<std::mutex> guard(m_slotMutex);
        for (std::int32_t i = 0; i < m_count; ++i) {
            if (m_slots[static_cast<std::size_t>(i)] == listener) {
                for (std::int32_t j = i + 1; j < m_count; ++j) {
                    m_slots[static_cast<std::size_t>(j - 1)] = m_slots[static_cast<std::size_t>(j)];
                }
                --m_count;
                m_slots[static_cast<std::size_t>(m_count)] = nullptr;
                --listener->m_registrations;
                return true;
            }
        }
        return false;
    }

    // Calls every listener in slot order; an exception from a listener reaches the publisher
    // and the remaining listeners are not called.
    void notifyListeners(const E& event) const
    {
        std::array<Listener<E>*, MaxListeners> slots;
        std::int32_t count;
        {
            std::lock_guard<std::mutex> guard(m_slotMutex);
            slots = m_slots;
            count = m_count;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            slots[static_cast<std::size_t>(i)]->onEvent(event);
        }
    }

    std::int32_t listenerCount() const
    {
        std::lock_guard<std::mutex> guard(m_slotMutex);
        return m_count;
    }

private:
    mutable std::mutex m_slotMutex;
    std::array<Listener<E>*, MaxListeners> m_slots{};
    std::int32_t m_count = 0;
};

} // namespace quorva::util
