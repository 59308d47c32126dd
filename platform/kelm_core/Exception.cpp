/*
 * Keeps its own copy of the message, so what() and getMessage() give results that are valid only
 * while the exception lives.
 */
#include "platform/kelm_core/Exception.h"

#include <utility>

namespace kelm::core {

Exception::Exception(std::string message) : m_message(std::move(message)) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return m_message.c_str();
}

const std::string& Exception::getMessage() const noexcept
{
    return m_message;
}

} // namespace kelm::core
