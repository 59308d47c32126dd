/*
 * Pins down how a Message derives its identifier from its name, the numeric values of the message
 * types, and how the Com registry refuses bad prototypes. Identifiers are compared as four bytes
 * in wire order, so both the hash and the byte order are fixed by the table.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/vision/com/ProbeMessage.h"
#include "vision/io/com/Com.h"
#include "vision/io/com/ComException.h"
#include "vision/io/com/Message.h"

namespace {

using quorva::io::com::Com;
using quorva::io::com::ComException;
using quorva::io::com::Message;
using quorva::test::probe;

// Splits an identifier into bytes, lowest first. Going through the unsigned type keeps the shifts
// free of sign extension: -713 is 0xfffffd37 and gives 37 fd ff ff.
std::array<std::uint8_t, 4> wireBytes(std::int32_t identifier)
{
    const auto bits = static_cast<std::uint32_t>(identifier);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

TEST(MessageTest, IdentifierIsTheHashOfTheNameOnTheWire)
{
    struct Row {
        const char* name;
        std::array<std::uint8_t, 4> bytes;
    };
    const Row rows[] = {
        {"TestConnection", {0xd0, 0x48, 0x0f, 0x04}},
        {"Stream", {0x60, 0x38, 0x0d, 0xf3}},
        {"LogUpdate", {0x93, 0x3c, 0x52, 0xf0}},
        {"GetCameraConfig", {0x83, 0xd6, 0x2d, 0x77}},
        {"", {0x01, 0x00, 0x00, 0x00}}, // a hash of 0 becomes 1
        // Bytes count as signed: 0xe9 is -23, and the NUL multiplies once more: -23 * 31.
        {"\xe9", {0x37, 0xfd, 0xff, 0xff}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(wireBytes(Message::identifierOf(row.name)), row.bytes);
        // The constructor must arrive at the same identifier as the static function, since peers
        // match messages by that number.
        const Message message(row.name, Message::Request);
        EXPECT_EQ(message.identifier(), Message::identifierOf(row.name));
        EXPECT_EQ(message.name(), row.name);
    }
}

TEST(MessageTest, TypesAreTheWireValues)
{
    EXPECT_EQ(Message::Request, 1);
    EXPECT_EQ(Message::Notification, 2);
    EXPECT_EQ(Message::RequestWithResponse, 3);
    EXPECT_EQ(Message("Stream", Message::Notification).type(), 2);
}

TEST(ComRegistryTest, NullAndDuplicatePrototypesAreRefused)
{
    Com com(true);
    try {
        com.registerMessage(nullptr);
        FAIL() << "null registered";
    } catch (const ComException& e) {
        EXPECT_STREQ(e.what(), "Message is NULL.");
    }
    com.registerMessage(probe("Stream", Message::Notification));
    try {
        // The same name with another type is still a duplicate: the identifier comes from the name
        // alone.
        com.registerMessage(probe("Stream", Message::Request));
        FAIL() << "duplicate registered";
    } catch (const ComException& e) {
        EXPECT_STREQ(e.what(), "A message with the same id already has been registered.");
    }
    // A refusal leaves the registry usable for a message with another name.
    EXPECT_NO_THROW(com.registerMessage(probe("LogUpdate", Message::Notification)));
}

TEST(ComRegistryTest, SendingNullDoesNothing)
{
    Com com(false);
    // An empty pointer is accepted silently here, unlike in registerMessage, which throws on null.
    EXPECT_NO_THROW(com.send(std::unique_ptr<Message>()));
}

} // namespace
