#pragma once

#include <exception>
#include <string>
#include <utility>

namespace quorva {

// Root of the system's exception tree. Keeps its own copy of the message.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    ~Exception() override = default;

    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace quorva
