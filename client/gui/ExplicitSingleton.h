#pragma once

#include <atomic>
#include <memory>

#include "vision/Exception.h"
#include "vision/util/Singleton.h"

namespace quorva::gui {

// A process-wide object of a client program that is built on first use and torn down by the
// program at a point of its choosing (main destroys them in a fixed order after the main
// window, while the application object still exists).
//
// T derives from ExplicitSingleton<T> and befriends it (its constructor may stay private).
// A call of singleton() from inside T's own construction throws quorva::Exception instead of
// handing out a half-built object: pass what the members need through their constructors.
// singleton() is called on the GUI thread until the object exists; other threads may call it
// while it exists.
template <typename T> class ExplicitSingleton : public quorva::util::Singleton<T> {
public:
    static T& singleton()
    {
        if (T* existing = s_instance.load()) {
            return *existing;
        }
        if (s_building) {
            throw quorva::Exception("A singleton was asked for during its own construction.");
        }
        s_building = true;
        try {
            owner().reset(new T());
        } catch (...) {
            s_building = false;
            throw;
        }
        s_building = false;
        s_instance.store(owner().get());
        return *owner();
    }

    static bool exists() { return s_instance.load() != nullptr; }

    // Destroys the object now; a later singleton() builds a new one. The object is still
    // reachable through singleton() while its destructor runs.
    static void destroySingleton()
    {
        if (owner()) {
            owner().reset();
            s_instance.store(nullptr);
        }
    }

protected:
    ExplicitSingleton() = default;

private:
    static std::unique_ptr<T>& owner()
    {
        static std::unique_ptr<T> object;
        return object;
    }

    inline static std::atomic<T*> s_instance{nullptr};
    inline static bool s_building = false;
};

} // namespace quorva::gui
