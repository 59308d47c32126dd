#pragma once

namespace quorva::util {

// Event that carries only its source.
template <typename T> struct Event {
    T* source = nullptr;
};

} // namespace quorva::util
