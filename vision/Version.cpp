/*
 * Joins the numeric parts once into a text such as "1.7.0 Build" followed by the build number.
 */
#include "vision/Version.h"

namespace quorva {

Version::Version()
    : m_text(std::to_string(m_major) + "." + std::to_string(m_minor) + "." +
             std::to_string(m_patch) + " Build " + std::to_string(m_build))
{
}

const Version& Version::singleton()
{
    static const Version instance;
    return instance;
}

} // namespace quorva
