#pragma once

#include <cstdint>
#include <string>

namespace quorva {

// The system's version: sent in the hello record, printed at start, compared by the clients.
class Version {
public:
    static const Version& singleton();

    const std::string& text() const { return m_text; }
    std::int32_t major() const { return m_major; }
    std::int32_t minor() const { return m_minor; }
    std::int32_t patch() const { return m_patch; }
    std::int32_t build() const { return m_build; }

private:
    Version();

    std::int32_t m_major = 1;
    std::int32_t m_minor = 7;
    std::int32_t m_patch = 0;
    std::int32_t m_build = 20111227;
    std::string m_text;
};

} // namespace quorva
