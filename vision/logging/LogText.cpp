#include "vision/logging/LogText.h"

namespace quorva::logging {

std::string LogText::cut(std::string_view text, std::size_t maxLength)
{
    if (text.size() <= maxLength) {
        return std::string(text);
    }
    std::size_t length = maxLength;
    // Back off continuation bytes so that the kept part stays valid UTF-8.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80) {
        --length;
    }
    return std::string(text.substr(0, length)) + "... (cut, " + std::to_string(text.size()) +
           " bytes)";
}

} // namespace quorva::logging
