/*
 * Checks the texts and codes that SocketException carries, by building exceptions and comparing
 * what() and code() with tables of expected values. There are two ways in: the constructor takes a
 * message with or without a socket code, and fromErrno turns an errno value into such a code
 * through codeFromErrno. In both cases a code adds " Details: " and a description after the
 * message. The tests need no socket and share no state.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "vision/io/net/SocketException.h"

namespace {

using quorva::io::net::SocketException;

TEST(SocketExceptionTest, CodedTextIsMessageDetailsAndDescription)
{
    struct Row {
        std::int32_t code;
        const char* text;
    };
    // The descriptions keep the system's own wording, spelling slips included.
    const Row rows[] = {
        {10004, "Interrupted function call"},
        {10048, "Address already in use"},
        {10054, "Connection reset by peer"},
        {10055, "No buffer space avaialable"},
        {10061, "Connection refused"},
        {10092, "Winsock.dll out of range"},
        {11004, "Valid name, no data record of requested type)"},
        {0, "Unknown error"},
        {10045, "Unknown error"},
        {-1, "Unknown error"},
    };
    // Codes without a description of their own, such as 10045 and -1, fall back to "Unknown
    // error", yet code() still returns the number unchanged.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const SocketException e("Couldn't send data.", row.code);
        EXPECT_EQ(e.code(), row.code);
        EXPECT_EQ(std::string(e.what()), std::string("Couldn't send data. Details: ") + row.text);
    }
}

TEST(SocketExceptionTest, LongMessageIsCutBeforeTheDetails)
{
    // With a code present the message is cut to 500 characters, so a long message cannot push the
    // description out of the text.
    const std::string message(600, 'm');
    const SocketException coded(message, 10061);
    EXPECT_EQ(std::string(coded.what()),
              std::string(500, 'm') + " Details: " + "Connection refused");

    // Without a code there are no details to leave room for, and the limit is 1023 characters:
    // 2000 go in and 1023 remain.
    const SocketException plain(std::string(2000, 'p'));
    EXPECT_EQ(std::string(plain.what()), std::string(1023, 'p'));
    EXPECT_EQ(plain.code(), 0);
}

TEST(SocketExceptionTest, MessageAloneHasNoCodeAndNoDetails)
{
    const SocketException e("Receiver not yet specified.");
    EXPECT_EQ(e.code(), 0);
    EXPECT_STREQ(e.what(), "Receiver not yet specified.");
    EXPECT_THROW(throw e, quorva::io::IOException);
}

TEST(SocketExceptionTest, ErrnoIsReportedWithTheSystemsSocketCodes)
{
    struct Row {
        int errnoValue;
        std::int32_t code;
    };
    // The mapping cannot be reversed: EBADF and ENOTSOCK both give 10038.
    const Row rows[] = {
        {EINTR, 10004},        {EACCES, 10013},       {EINVAL, 10022},       {EAGAIN, 10035},
        {EBADF, 10038},        {ENOTSOCK, 10038},     {EADDRINUSE, 10048},   {ENETUNREACH, 10051},
        {ECONNABORTED, 10053}, {ECONNRESET, 10054},   {ENOTCONN, 10057},     {EPIPE, 10058},
        {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errnoValue);
        EXPECT_EQ(SocketException::codeFromErrno(row.errnoValue), row.code);
        const SocketException e = SocketException::fromErrno("Error listening.", row.errnoValue);
        EXPECT_EQ(e.code(), row.code);
        EXPECT_EQ(std::string(e.what()),
                  std::string("Error listening. Details: ") + SocketException::describe(row.code));
    }
}

TEST(SocketExceptionTest, ErrnoWithoutSocketCodeIsDescribedByTheSystem)
{
    // A result of 0 means no socket code exists; fromErrno then keeps the raw errno as the code
    // and takes its text from strerror.
    EXPECT_EQ(SocketException::codeFromErrno(ENOENT), 0);
    const SocketException e = SocketException::fromErrno("Couldn't open socket.", ENOENT);
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()),
              std::string("Couldn't open socket. Details: ") + std::strerror(ENOENT));
}

} // namespace
