/*
 * Follows a telnet request through its three stages, each tested without a socket.
 * TelnetLineBuffer cuts received bytes into lines, TelnetRequest::parse classifies a line, and
 * TelnetResponder turns the request, the camera state and the current objects into reply bytes and
 * log lines. Replies are compared byte for byte, including embedded NULs, so expected strings that
 * contain NULs are built with explicit lengths.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/TelnetLineBuffer.h"
#include "server/TelnetRequest.h"
#include "server/TelnetResponder.h"
#include "tests/support/CommaDecimalLocale.h"
#include "vision/io/IOException.h"
#include "vision/logging/LogEntry.h"

namespace {

using quorva::com::server::ObjectResult;
using quorva::com::server::TelnetLineBuffer;
using quorva::com::server::TelnetRequest;
using quorva::com::server::TelnetResponder;
using Kind = quorva::com::server::TelnetRequest::Kind;

std::string withEnd(const std::string& piece)
{
    // The length is given because the literal starts with a NUL; without it the string would end
    // up empty.
    return piece + std::string("\0\r\n\0", 4);
}

TEST(TelnetRequestTest, ClassifiesEveryRequestForm)
{
    struct Row {
        std::string line;
        Kind kind;
        int number;
    };
    // Matching is exact, including case, trailing blanks and an embedded NUL. An object number has
    // one or two digits, so O07 is 7 while O123 is invalid. O0 still parses as an object;
    // rejecting its index is left to the responder.
    const std::vector<Row> rows = {
        {"VERSION", Kind::Version, 0},
        {"IMAGE", Kind::Image, 0},
        {"RDO \"RPD\"", Kind::ResultBlock, 0},
        {"rdo \"rpd\"", Kind::Unknown, 0},
        {"RDO RPD", Kind::Unknown, 0},
        {"RV Hello", Kind::ValueHello, 0},
        {"RV Objects", Kind::ValueCount, 0},
        {"RV O1", Kind::ValueObject, 1},
        {"RV O25", Kind::ValueObject, 25},
        {"RV O07", Kind::ValueObject, 7},
        {"RV O0", Kind::ValueObject, 0},
        {"RV", Kind::ValueInvalid, 0},
        {"RV ", Kind::ValueInvalid, 0},
        {"RV O", Kind::ValueInvalid, 0},
        {"RV Oxy", Kind::ValueInvalid, 0},
        {"RV O1x", Kind::ValueInvalid, 0},
        {"RV O123", Kind::ValueInvalid, 0},
        {"RV O-1", Kind::ValueInvalid, 0},
        {"RV objects", Kind::ValueInvalid, 0},
        {"EXIT", Kind::Exit, 0},
        {"quit", Kind::Exit, 0},
        {"QUIT", Kind::Unknown, 0},
        {"", Kind::Unknown, 0},
        {"VERSION ", Kind::Unknown, 0},
        {std::string("VERSION\0", 8), Kind::Unknown, 0},
        {"\xc3\xa4\xff", Kind::Unknown, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("line '" + row.line + "'");
        const TelnetRequest request = TelnetRequest::parse(row.line);
        EXPECT_EQ(request.kind, row.kind);
        if (row.kind == Kind::ValueObject) {
            EXPECT_EQ(request.objectNumber, row.number);
        }
    }
}

TEST(TelnetRequestTest, ValueNameStartsAtFourthCharacter)
{
    EXPECT_EQ(TelnetRequest::parse("RV Bogus").name, "Bogus");
    EXPECT_EQ(TelnetRequest::parse("RV").name, "");
    // The third character is not checked: the name is whatever follows the first three, here
    // "Hello".
    EXPECT_EQ(TelnetRequest::parse("RVxHello").kind, Kind::ValueHello);
}

TEST(TelnetLineBufferTest, SplitsAtCrLfAndSwallowsOneFollowingLf)
{
    TelnetLineBuffer buffer;
    const std::string input = "IMAGE\r\nVERSION\nRV O1\rEXIT\r";
    // The input ends in a bare CR, which completes EXIT at once without waiting to see whether an
    // LF follows.
    buffer.append(input.data(), input.size());
    std::vector<std::string> lines;
    while (auto line = buffer.next()) {
        EXPECT_FALSE(line->overlong);
        lines.push_back(line->text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"IMAGE", "VERSION", "RV O1", "EXIT"}));
    // The LF of a CR LF split over two reads still belongs to the line before.
    buffer.append("\nquit\n", 6);
    auto line = buffer.next();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "quit");
    EXPECT_FALSE(buffer.next());
    EXPECT_EQ(buffer.size(), 0u);
}

TEST(TelnetLineBufferTest, EmptyLineAndPartialLine)
{
    TelnetLineBuffer buffer;
    // Each LF is swallowed with the CR before it, so two CR LF pairs give two empty lines and not
    // four. "IMA" stays buffered until its line end arrives.
    buffer.append("\r\n\r\nIMA", 7);
    auto first = buffer.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "");
    auto second = buffer.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, "");
    EXPECT_FALSE(buffer.next());
    buffer.append("GE\n", 3);
    auto third = buffer.next();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->text, "IMAGE");
}

TEST(TelnetLineBufferTest, OverlongLineIsReportedOnceAndDiscardedToItsEnd)
{
    TelnetLineBuffer buffer;
    const std::string junk(5000, 'A');
    std::size_t fed = 0;
    int overlong = 0;
    std::vector<std::string> lines;
    auto drain = [&] {
        while (auto line = buffer.next()) {
            if (line->overlong) {
                ++overlong;
                EXPECT_EQ(line->text.size(), TelnetLineBuffer::Capacity);
            } else {
                lines.push_back(line->text);
            }
        }
    };
    while (fed < junk.size()) {
        const std::size_t take = std::min(buffer.freeSpace(), junk.size() - fed);
        // If draining a full buffer did not free space, take would be 0 and this loop would never
        // end.
        ASSERT_GT(take, 0u);
        buffer.append(junk.data() + fed, take);
        fed += take;
        drain();
        EXPECT_LE(buffer.size(), TelnetLineBuffer::Capacity);
    }
    // "tail" still belongs to the overlong line and is dropped with it up to the CR LF. Normal
    // reading resumes with IMAGE, and the overlong count stays at one.
    buffer.append("tail\r\nIMAGE\r\n", 13);
    drain();
    EXPECT_EQ(overlong, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"IMAGE"}));
}

TEST(TelnetLineBufferTest, AppendNeverExceedsCapacity)
{
    TelnetLineBuffer buffer;
    const std::string big(3000, 'x');
    // The bytes that do not fit are dropped, so a caller that must not lose input has to ask
    // freeSpace() first.
    buffer.append(big.data(), big.size());
    EXPECT_EQ(buffer.size(), TelnetLineBuffer::Capacity);
    EXPECT_EQ(buffer.freeSpace(), 0u);
}

ObjectResult matched()
{
    // Positions use 2097152 per unit, so 3145728 is 1.5. Angles are radians times 32768: 51472 /
    // 32768 is about 1.5708, printed as 90.00 degrees. The two heights differ, so mixing them up
    // would show in the replies.
    ObjectResult r;
    r.templateId = 3;
    r.positionX = 2097152 + 1048576; // 1.5
    r.positionY = -2097152 / 4;      // -0.25
    r.rotation = 51472;              // pi/2 in Q15
    r.height = 32768 * 2;            // 2.0
    r.gripRotation = 102944;         // pi
    r.gripHeight = 16384;            // 0.5
    return r;
}

TEST(TelnetResponderTest, FixedReplies)
{
    const std::vector<ObjectResult> none;
    EXPECT_EQ(TelnetResponder::respond(TelnetRequest::parse("IMAGE"), true, none).bytes,
              withEnd("1 OK: operation successful."));
    EXPECT_EQ(TelnetResponder::respond(TelnetRequest::parse("IMAGE"), false, none).bytes,
              withEnd("-10 ERROR: camera not ready."));
    // The literal is split after each \0 because a digit right behind it, as in "\01", would be
    // read as part of the octal escape. The length adds up the pieces, their NULs and the final CR
    // LF NUL.
    EXPECT_EQ(TelnetResponder::respond(TelnetRequest::parse("VERSION"), true, none).bytes,
              std::string("Quorva \0"
                          "1.7.0 Build 20111227\0"
                          " - Mirsk compatibility string: \"Version: 3.5\"\0\r\n\0",
                          7 + 1 + 20 + 1 + 45 + 1 + 3));
    EXPECT_EQ(TelnetResponder::respond(TelnetRequest::parse("RV Hello"), true, none).bytes,
              withEnd("HELLO"));
    const auto exit = TelnetResponder::respond(TelnetRequest::parse("EXIT"), true, none);
    EXPECT_TRUE(exit.close);
    EXPECT_TRUE(exit.bytes.empty());
}

TEST(TelnetResponderTest, ValueRepliesAndTheirLogLines)
{
    const std::vector<ObjectResult> two = {matched(), ObjectResult{}};
    struct Row {
        std::string line;
        std::string piece;
        std::vector<std::string> logs;
    };
    // Object numbers count from 1 but the log shows the index from 0, so O3 is logged as 2 and O0
    // as -1. O2 exists with default values and is formatted with two decimals, whereas an index
    // out of range gets a fixed text with "0.0". Unprintable bytes are escaped in the log.
    const std::vector<Row> rows = {
        {"RV Objects", "2", {"Response: '2'"}},
        {"RV O1",
         "3, 180.00, 2.00, (1.50, -0.25, 0, 90.00, 0, 0)",
         {"Response: '3, 180.00, 2.00, (1.50, -0.25, 0, 90.00, 0, 0)'"}},
        {"RV O2",
         "-1, 0.00, 0.00, (0.00, 0.00, 0, 0.00, 0, 0)",
         {"Response: '-1, 0.00, 0.00, (0.00, 0.00, 0, 0.00, 0, 0)'"}},
        {"RV O3",
         "-1, 0.0, 0.0, (0, 0, 0, 0, 0, 0)",
         {"Invalid object index: '2'", "Response: '-1, 0.0, 0.0, (0, 0, 0, 0, 0, 0)'"}},
        {"RV O0",
         "-1, 0.0, 0.0, (0, 0, 0, 0, 0, 0)",
         {"Invalid object index: '-1'", "Response: '-1, 0.0, 0.0, (0, 0, 0, 0, 0, 0)'"}},
        {"RV", TelnetResponder::ParseError, {"Invalid value: ''"}},
        {"RV O", TelnetResponder::ParseError, {"Invalid value: 'O'"}},
        {"RV Oxy", TelnetResponder::ParseError, {"Invalid value: 'Oxy'"}},
        {std::string("RV \x01\xff", 5),
         TelnetResponder::ParseError,
         {"Invalid value: '\\x01\\xff'"}},
        {"bogus", TelnetResponder::ParseError, {"Unknown request."}},
        {"", TelnetResponder::ParseError, {"Unknown request."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("line '" + row.line + "'");
        const auto response = TelnetResponder::respond(TelnetRequest::parse(row.line), true, two);
        EXPECT_EQ(response.bytes, withEnd(row.piece));
        std::vector<std::string> texts;
        for (const auto& log : response.logs) {
            texts.push_back(log.text);
        }
        EXPECT_EQ(texts, row.logs);
    }
}

TEST(TelnetResponderTest, FormattingIgnoresTheLocale)
{
    // A decimal comma would be ambiguous here, since commas also separate the fields.
    const quorva::test::CommaDecimalLocale comma;
    EXPECT_EQ(TelnetResponder::objectPiece(matched()),
              "3, 180.00, 2.00, (1.50, -0.25, 0, 90.00, 0, 0)");
}

double readDouble(const std::string& bytes, std::size_t offset)
{
    double value;
    // Copied with memcpy because offsets such as 30 are not aligned for a double.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(TelnetResponderTest, ResultBlockByteByByte)
{
    const std::vector<ObjectResult> objects = {matched(), ObjectResult{}};
    const auto response =
        TelnetResponder::respond(TelnetRequest::parse("RDO \"RPD\""), true, objects);
    const std::string& b = response.bytes;
    // A header of 30 bytes, 40 bytes (five doubles) for each of the two objects, and the closing
    // CR LF NUL. The 98 at offset 8 covers what follows the length field up to that ending: 18
    // header bytes plus 80.
    ASSERT_EQ(b.size(), 30u + 80u + 3u);
    const unsigned char header[30] = {'R', 'D', 'O', 'R', 'P', 'D', 1, 0, 98, 0, 0, 0, 2, 0, 0,
                                      0,   5,   0,   0,   0,   0,   0, 0, 0,  0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(b.data(), header, sizeof header));
    EXPECT_EQ(readDouble(b, 30), 1.5);
    EXPECT_EQ(readDouble(b, 38), -0.25);
    // The fixed-point angle is slightly off pi/2 and comes out near 90.0003 degrees, so an exact
    // comparison would fail.
    EXPECT_NEAR(readDouble(b, 46), 90.0, 1e-3);
    EXPECT_EQ(readDouble(b, 54), 3.0);
    EXPECT_EQ(readDouble(b, 62), 0.0);
    EXPECT_EQ(readDouble(b, 70), 0.0);
    // The second object starts at 70, and its template id is the fourth double, at 70 + 24. The
    // default object carries -1 there.
    EXPECT_EQ(readDouble(b, 94), -1.0);
    EXPECT_EQ(b.substr(110), std::string("\r\n\0", 3));
}

TEST(TelnetResponderTest, ResultBlockReportsAtMostSixteenObjects)
{
    const std::vector<ObjectResult> twenty(20);
    const std::string block = TelnetResponder::resultBlock(twenty);
    // resultBlock() itself adds no line end; respond() does. The length is 18 + 16 * 40 = 658,
    // which no longer fits one byte, so the whole field is read.
    EXPECT_EQ(block.size(), 30u + 16u * 40u);
    EXPECT_EQ(static_cast<unsigned char>(block[12]), 16);
    std::int32_t length;
    std::memcpy(&length, block.data() + 8, 4);
    EXPECT_EQ(length, 658);
}

TEST(TelnetResponderTest, OverlongLineGetsParseErrorAndIsLogged)
{
    // An overlong line is never parsed, so this reply has its own entry point. Its bytes equal
    // those for an unknown request; the warning in the log tells the two apart.
    const auto response = TelnetResponder::respondOverlong();
    EXPECT_EQ(response.bytes, withEnd(TelnetResponder::ParseError));
    ASSERT_EQ(response.logs.size(), 2u);
    EXPECT_EQ(response.logs[0].level, quorva::logging::WARNING);
}

} // namespace
