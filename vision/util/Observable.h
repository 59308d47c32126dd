#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "vision/util/Listener.h"

namespace quorva::util {

namespace detail {
// Logs a WARNING that a source's listener table is full. Defined beside the logging registry.
void reportListenerTableFull(std::int32_t capacity);
} // namespace detail

// Source of events of kind E with 32 listener slots. Listeners are called in the order they were
// added, synchronously on the publishing thread.
//
// The slots are guarded by a short mutex that is never held while a listener runs: a pass works
// on a copy of the slots taken at its start, so listeners may add or remove listeners (theirs or
// others) from inside onEvent, and other threads may do so during a pass. A listener added during
// a pass is called from the next pass on; a listener removed during a pass is not called by it
// any more, unless its call had already begun.
template <typename E> class Observable {
public:
    static constexpr std::int32_t MaxListeners = 32;

    Observable() = default;
    virtual ~Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // Appends the listener; a full table leaves everything unchanged and logs a WARNING. A
    // listener added twice is called twice per event. Null is ignored.
    void addListener(Listener<E>* listener)
    {
        if (listener == nullptr) {
            return;
        }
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
    // listener is not registered. Does not wait for a call of the listener that another thread
    // has already begun, so it may be called while holding locks that listeners take.
    bool removeListener(Listener<E>* listener)
    {
        std::lock_guard<std::mutex> guard(m_slotMutex);
        return removeSlot(listener);
    }

    // As removeListener, then waits until no other thread is inside the listener's onEvent, so
    // that the owner may destroy the listener right after. Like std::stop_callback it does not
    // wait for a call on its own thread (a listener may remove itself). The caller must not hold
    // a lock that the listener takes.
    bool removeListenerAndWait(Listener<E>* listener)
    {
        std::unique_lock<std::mutex> lock(m_slotMutex);
        if (!removeSlot(listener)) {
            return false;
        }
        ++m_waitingRemovers;
        m_callFinished.wait(lock, [&] { return !inCallElsewhere(listener); });
        --m_waitingRemovers;
        return true;
    }

    // Calls every listener in slot order; an exception from a listener reaches the publisher
    // and the remaining listeners are not called.
    void notifyListeners(const E& event) const
    {
        Pass pass;
        std::array<Listener<E>*, MaxListeners> passSlots;
        std::int32_t count;
        {
            std::lock_guard<std::mutex> guard(m_slotMutex);
            passSlots = m_slots;
            count = m_count;
            pass.next = m_passes;
            m_passes = &pass;
        }
        const PassGuard passGuard{*this, pass};
        for (std::int32_t i = 0; i < count; ++i) {
            Listener<E>* const listener = passSlots[static_cast<std::size_t>(i)];
            {
                std::lock_guard<std::mutex> guard(m_slotMutex);
                if (findSlot(listener) < 0) {
                    continue; // removed since the pass began
                }
                pass.calling = listener;
            }
            const CallGuard callGuard{*this, pass};
            listener->onEvent(event);
        }
    }

    std::int32_t listenerCount() const
    {
        std::lock_guard<std::mutex> guard(m_slotMutex);
        return m_count;
    }

private:
    // One running notifyListeners, linked into m_passes from the publisher's stack (no
    // allocation on the publishing path).
    struct Pass {
        std::thread::id thread = std::this_thread::get_id();
        Listener<E>* calling = nullptr;
        Pass* next = nullptr;
    };

    // Marks the end of one listener call, also when it throws.
    struct CallGuard {
        const Observable& source;
        Pass& pass;
        ~CallGuard()
        {
            std::lock_guard<std::mutex> guard(source.m_slotMutex);
            pass.calling = nullptr;
            if (source.m_waitingRemovers > 0) {
                source.m_callFinished.notify_all();
            }
        }
    };

    // Unlinks the pass at its end, also when a listener throws.
    struct PassGuard {
        const Observable& source;
        Pass& pass;
        ~PassGuard()
        {
            std::lock_guard<std::mutex> guard(source.m_slotMutex);
            for (Pass** p = &source.m_passes; *p != nullptr; p = &(*p)->next) {
                if (*p == &pass) {
                    *p = pass.next;
                    break;
                }
            }
        }
    };

    // Caller holds m_slotMutex.
    bool removeSlot(Listener<E>* listener)
    {
        const std::int32_t slot = findSlot(listener);
        if (slot < 0) {
            return false;
        }
        for (std::int32_t j = slot + 1; j < m_count; ++j) {
            m_slots[static_cast<std::size_t>(j - 1)] = m_slots[static_cast<std::size_t>(j)];
        }
        --m_count;
        m_slots[static_cast<std::size_t>(m_count)] = nullptr;
        --listener->m_registrations;
        return true;
    }

    // Caller holds m_slotMutex.
    std::int32_t findSlot(const Listener<E>* listener) const
    {
        for (std::int32_t i = 0; i < m_count; ++i) {
            if (m_slots[static_cast<std::size_t>(i)] == listener) {
                return i;
            }
        }
        return -1;
    }

    // Caller holds m_slotMutex.
    bool inCallElsewhere(const Listener<E>* listener) const
    {
        const std::thread::id self = std::this_thread::get_id();
        for (const Pass* p = m_passes; p != nullptr; p = p->next) {
            if (p->calling == listener && p->thread != self) {
                return true;
            }
        }
        return false;
    }

    mutable std::mutex m_slotMutex;
    mutable std::condition_variable m_callFinished;
    mutable Pass* m_passes = nullptr;
    mutable std::int32_t m_waitingRemovers = 0;
    std::array<Listener<E>*, MaxListeners> m_slots{};
    std::int32_t m_count = 0;
};

} // namespace quorva::util
