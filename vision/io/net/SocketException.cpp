/*
 * Turns socket failures into exceptions with a code and a readable text. Two constant tables drive
 * it: one leads from errno to a code, the other from a code to its description. fromErrno goes
 * through the first table and then, by way of the coded constructor, through the second; an errno
 * without an entry takes the private constructor with the system's own text. Texts are cut before
 * they reach the base class.
 */
#include "vision/io/net/SocketException.h"

#include <cerrno>
#include <cstring>

namespace quorva::io::net {

namespace {

struct CodeText {
    std::int32_t code;
    const char* text;
};

// Users and their scripts know these texts from the logs: keep them as they are, spelling
// included.
constexpr CodeText Descriptions[] = {
    {10004, "Interrupted function call"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Resource temporarily unavailable"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on nonsocket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Cannot assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space avaialable"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Cannot send after socket shutdown"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10067, "Too many processes"},
    {10091, "Network subsystem is unavailable"},
    {10092, "Winsock.dll out of range"},
    {10093, "Successful WSAStartup not yet performed"},
    {10109, "Class type not found"},
    {11001, "Host not found"},
    {11002, "Nonauthoritative host not found"},
    {11003, "This is a nonrecoverable error"},
    {11004, "Valid name, no data record of requested type)"},
};

struct ErrnoCode {
    int errnoValue;
    std::int32_t code;
};

// Several errno values may share a code (EACCES and EPERM both give 10013), so the way back from
// code to errno is ambiguous. A code used here needs a row in Descriptions too, or its text
// becomes "Unknown error". No row may carry code 0, which codeFromErrno returns for "no entry".
constexpr ErrnoCode ErrnoCodes[] = {
    {EINTR, 10004},           {EACCES, 10013},          {EPERM, 10013},
    {EFAULT, 10014},          {EINVAL, 10022},          {EMFILE, 10024},
    {ENFILE, 10024},          {EAGAIN, 10035},          {EINPROGRESS, 10036},
    {EALREADY, 10037},        {ENOTSOCK, 10038},        {EBADF, 10038},
    {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},        {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},        {ENETUNREACH, 10051},     {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},      {ENOBUFS, 10055},
    {ENOMEM, 10055},          {EISCONN, 10056},         {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {EPIPE, 10058},           {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},    {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065},
};

std::string cut(const std::string& text, std::size_t length)
{
    return text.size() <= length ? text : text.substr(0, length);
}

std::string compose(const std::string& message, const std::string& details)
{
    // Both parts at full length give 500 + 10 + 500 = 1010 bytes, which stays below MaxTextLength,
    // so the result needs no further cut.
    return cut(message, SocketException::MaxPartLength) +
           " Details: " + cut(details, SocketException::MaxPartLength);
}

} // namespace

SocketException::SocketException(const std::string& message)
    : IOException(cut(message, MaxTextLength)), m_code(0)
{
}

// The base is built before m_code, so the text has to come from the parameter and not from the
// member.
SocketException::SocketException(const std::string& message, std::int32_t code)
    : IOException(compose(message, describe(code))), m_code(code)
{
}

// For codes outside the table, where describe would give just "Unknown error": the caller supplies
// the description.
SocketException::SocketException(const std::string& message, std::int32_t code,
                                 const std::string& details)
    : IOException(compose(message, details)), m_code(code)
{
}

SocketException SocketException::fromErrno(const std::string& message, int errnoValue)
{
    // ECONNREFUSED gives 10061 here, and the text then ends in " Details: Connection refused".
    const std::int32_t code = codeFromErrno(errnoValue);
    if (code != 0) {
        return SocketException(message, code);
    }
    // The text of strerror is copied into a std::string for the call, so the exception does not
    // depend on a buffer that a later strerror may overwrite.
    return SocketException(message, static_cast<std::int32_t>(errnoValue),
                           std::strerror(errnoValue));
}

const char* SocketException::describe(std::int32_t code)
{
    // The texts are string literals, so the returned pointer stays valid for the whole run and
    // must not be freed.
    for (const CodeText& entry : Descriptions) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return "Unknown error";
}

std::int32_t SocketException::codeFromErrno(int errnoValue)
{
    for (const ErrnoCode& entry : ErrnoCodes) {
        if (entry.errnoValue == errnoValue) {
            return entry.code;
        }
    }
    return 0;
}

} // namespace quorva::io::net
