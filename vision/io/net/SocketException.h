#pragma once

#include <cstdint>
#include <string>

#include "vision/io/IOException.h"

namespace quorva::io::net {

// Failure of a socket call. Carries the socket error code in the Windows socket numbering (10004
// "Interrupted function call" and so on), which logs and peers on every platform use; errno
// values of the Linux socket layer are translated into it, so the error texts are the same
// everywhere.
class SocketException : public quorva::io::IOException {
public:
    // Codes of a failed host-name lookup.
    static constexpr std::int32_t HostNotFound = 11001;
    static constexpr std::int32_t TryAgain = 11002;
    static constexpr std::int32_t NoRecovery = 11003;

    // Longest text kept, and the longest message and description parts of a coded text.
    static constexpr std::size_t MaxTextLength = 1023;
    static constexpr std::size_t MaxPartLength = 500;

    // A failure without code: the text is the message (cut to 1023 characters), code 0.
    explicit SocketException(const std::string& message);

    // The text is the message (cut to 500 characters), " Details: " and the description of the
    // code (cut to 500 characters).
    SocketException(const std::string& message, std::int32_t code);

    // Translates errno into the socket code. An errno without a counterpart keeps its own value
    // as the code and is described by strerror.
    static SocketException fromErrno(const std::string& message, int errnoValue);

    std::int32_t code() const { return m_code; }

    // Description of a socket code; "Unknown error" for any code not in the table.
    static const char* describe(std::int32_t code);

    // The socket code of an errno value, 0 when there is none.
    static std::int32_t codeFromErrno(int errnoValue);

private:
    SocketException(const std::string& message, std::int32_t code, const std::string& details);

    std::int32_t m_code;
};

} // namespace quorva::io::net
