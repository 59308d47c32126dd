#pragma once

#include <string>

#include "vision/Exception.h"

namespace quorva::ftp {

// A failed FTP connect, login or transfer; the text names what failed and why.
class FtpException : public quorva::Exception {
public:
    explicit FtpException(std::string message) : quorva::Exception(std::move(message)) {}
};

} // namespace quorva::ftp
