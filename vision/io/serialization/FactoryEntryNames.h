#pragma once

#include <string>
#include <string_view>

#include "vision/io/serialization/SerializationException.h"
#include "vision/logging/LogText.h"

// Factory entries (cameras, polygon extractors, comparators) travel by their names.
namespace quorva::io::serialization {

// The entry's name; "" for no entry.
template <typename Entry> std::string_view entryName(const Entry* entry)
{
    return entry != nullptr ? std::string_view(entry->name()) : std::string_view();
}

// The refusal of an entry name that the factory does not have; kept out of line, so that the
// look-up itself stays small enough to be inlined into every reader.
[[noreturn, gnu::cold, gnu::noinline]] inline void refuseEntry(std::string_view name,
                                                               const char* what)
{
    throw SerializationException(std::string("Unknown ") + what + ": \"" +
                                 logging::LogText::cut(name) + "\".");
}

// The factory's entry of exactly that name. An unknown name would leave a record without an
// implementation, which fails later where nobody expects it: SerializationException
// "Unknown <what>: "<name>"." (a long name cut).
template <typename Factory>
auto findEntry(const Factory& factory, std::string_view name, const char* what)
{
    const auto* entry = factory.find(name);
    if (entry == nullptr) [[unlikely]] {
        refuseEntry(name, what);
    }
    return entry;
}

} // namespace quorva::io::serialization
