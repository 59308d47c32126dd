#include "vision/io/com/Message.h"

#include <utility>

namespace quorva::io::com {

Message::Message(std::string name, std::int32_t type)
    : m_name(std::move(name)), m_type(type), m_identifier(identifierOf(m_name))
{
}

void Message::write(quorva::io::serialization::BinaryWriter& /*writer*/) {}

void Message::readAndAct(quorva::io::serialization::BinaryReader& /*reader*/) {}

std::int32_t Message::identifierOf(std::string_view name)
{
    // Unsigned arithmetic wraps like the 32-bit sum it stands for.
    std::uint32_t hash = 0;
    for (const char c : name) {
        const auto byte = static_cast<std::int32_t>(static_cast<std::int8_t>(c));
        hash = hash * 31U + static_cast<std::uint32_t>(byte);
    }
    hash *= 31U; // the terminating NUL
    if (hash == 0) {
        hash = 1;
    }
    return static_cast<std::int32_t>(hash);
}

} // namespace quorva::io::com
