#pragma once

#include <exception>
#include <string>

namespace kelm::core {

// Base exception of the kelm libraries: a standard exception carrying one message.
class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    ~Exception() override;

    const char* what() const noexcept override;
    // The message given at construction.
    virtual const std::string& getMessage() const noexcept;

private:
    std::string m_message;
};

} // namespace kelm::core
