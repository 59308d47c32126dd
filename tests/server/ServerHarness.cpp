/*
 * Reads the channel's messages off the wire field by field, since their length follows only from
 * the counts inside them. The small readers consume one structure each and are combined by the
 * stream and log readers, which waitFor uses to step over notifications. All share one connection,
 * so the order of reads is the wire layout. An empty result means a short read or a count out of
 * range, and the connection may then stand in the middle of a message.
 */
#include "tests/server/ServerHarness.h"

namespace quorva::test {

std::optional<std::string> ChannelClient::readString()
{
    const auto length = m_wire.receive(4);
    if (!length) {
        return std::nullopt;
    }
    const std::int32_t n = readLe32(*length, 0);
    // Checked before the cast to an unsigned size, where a negative length would become huge. The
    // upper limit is 1048576 bytes.
    if (n < 0 || n > 1 << 20) {
        return std::nullopt;
    }
    return n == 0 ? std::string() : m_wire.receive(static_cast<std::size_t>(n));
}

std::optional<std::string> ChannelClient::readImage()
{
    const auto header = m_wire.receive(11);
    if (!header) {
        return std::nullopt;
    }
    // The pixel byte count is the last four of the 11 header bytes. A 640 x 480 image with one
    // byte per pixel has 307200 there and returns 307211 bytes.
    const std::int32_t count = readLe32(*header, 7);
    if (count < 0) {
        return std::nullopt;
    }
    const auto pixels = count == 0 ? std::optional<std::string>("")
                                   : m_wire.receive(static_cast<std::size_t>(count));
    if (!pixels) {
        return std::nullopt;
    }
    return *header + *pixels;
}

std::optional<std::string> ChannelClient::readPolygon()
{
    const auto head = m_wire.receive(20);
    if (!head) {
        return std::nullopt;
    }
    // The point count closes the 20-byte head and each point takes 4 bytes, so three points make
    // 32 bytes in all.
    const std::int32_t count = readLe32(*head, 16);
    if (count < 0 || count > 4096) {
        return std::nullopt;
    }
    const auto points = count == 0 ? std::optional<std::string>("")
                                   : m_wire.receive(4 * static_cast<std::size_t>(count));
    if (!points) {
        return std::nullopt;
    }
    return *head + *points;
}

std::optional<std::string> ChannelClient::readFrame()
{
    // Times, flags, cut time, cut count.
    auto head = m_wire.receive(8 + 8 + 1 + 1 + 8 + 2);
    if (!head) {
        return std::nullopt;
    }
    std::string all = *head;
    // The cut count follows 8 + 8 + 1 + 1 + 8 = 26 bytes. Each cut adds 20 bytes.
    const std::int16_t cuts = readLe16(all, 26);
    if (cuts < 0 || cuts > 25) {
        return std::nullopt;
    }
    if (cuts > 0) {
        const auto cutBytes = m_wire.receive(20 * static_cast<std::size_t>(cuts));
        if (!cutBytes) {
            return std::nullopt;
        }
        all += *cutBytes;
    }
    const auto counts = m_wire.receive(4);
    if (!counts) {
        return std::nullopt;
    }
    all += *counts;
    // Only the first two of these four bytes drive the loop; the other two are just passed on in
    // the result.
    const std::int16_t objects = readLe16(*counts, 0);
    for (std::int16_t i = 0; i < objects; ++i) {
        // Separate statements fix the order of the reads. As operands of one sum they could run in
        // any order and take each other's bytes.
        const auto idFlags = m_wire.receive(6);
        const auto outline = readPolygon();
        const auto descriptor = m_wire.receive(4 + 60 + 8);
        const auto innerCount = m_wire.receive(4);
        if (!idFlags || !outline || !descriptor || !innerCount) {
            return std::nullopt;
        }
        all += *idFlags + *outline + *descriptor + *innerCount;
        const std::int32_t inner = readLe32(*innerCount, 0);
        for (std::int32_t k = 0; k < inner; ++k) {
            const auto contour = readPolygon();
            if (!contour) {
                return std::nullopt;
            }
            all += *contour;
        }
    }
    return all;
}

std::optional<std::string> ChannelClient::readMatchings()
{
    const auto head = m_wire.receive(10);
    if (!head) {
        return std::nullopt;
    }
    const std::int16_t count = readLe16(*head, 8);
    if (count < 0 || count > 25) {
        return std::nullopt;
    }
    const auto rest = count == 0 ? std::optional<std::string>("")
                                 : m_wire.receive(20 * static_cast<std::size_t>(count));
    if (!rest) {
        return std::nullopt;
    }
    return *head + *rest;
}

std::optional<std::int32_t> ChannelClient::readStreamBody(std::string* body)
{
    const auto flagBytes = m_wire.receive(4);
    if (!flagBytes) {
        return std::nullopt;
    }
    // Each nonzero byte sets the bit of its position, so the bytes 1, 0, 0, 1 give 9: the first
    // image and the matchings follow, in that order.
    std::int32_t flags = 0;
    for (int i = 0; i < 4; ++i) {
        if ((*flagBytes)[static_cast<std::size_t>(i)] != 0) {
            flags |= 1 << i;
        }
    }
    std::string all;
    if (flags & 1) {
        const auto image = readImage();
        if (!image) {
            return std::nullopt;
        }
        all += *image;
    }
    if (flags & 2) {
        const auto image = readImage();
        if (!image) {
            return std::nullopt;
        }
        all += *image;
    }
    if (flags & 4) {
        const auto frame = readFrame();
        if (!frame) {
            return std::nullopt;
        }
        all += *frame;
    }
    if (flags & 8) {
        const auto matchings = readMatchings();
        if (!matchings) {
            return std::nullopt;
        }
        all += *matchings;
    }
    // Written only after every part was read, so a failed read leaves the caller's string
    // untouched. The four flag bytes are not part of it.
    if (body != nullptr) {
        *body = all;
    }
    return flags;
}

std::optional<ChannelClient::LogUpdate> ChannelClient::readLogUpdateBody()
{
    LogUpdate update;
    const auto name = readString();
    const auto index = m_wire.receive(4);
    // The stamp is read to keep the position but is not handed on.
    const auto stamp = m_wire.receive(29);
    const auto level = m_wire.receive(4);
    const auto text = readString();
    if (!name || !index || !stamp || !level || !text) {
        return std::nullopt;
    }
    update.logger = *name;
    update.index = readLe32(*index, 0);
    update.level = readLe32(*level, 0);
    update.text = *text;
    return update;
}

bool ChannelClient::waitFor(const std::string& name, Millis deadline)
{
    const std::int32_t wanted = messageId(name);
    for (;;) {
        // The deadline starts anew for each identifier, so passing notifications can stretch the
        // total wait beyond it.
        const auto id = nextId(deadline);
        if (!id) {
            return false;
        }
        // Compared before anything is skipped, so waiting for "Stream" itself returns with the
        // body unread, ready for readStreamBody.
        if (*id == wanted) {
            return true;
        }
        // The body has to be consumed here, or its first four bytes would be taken for the next
        // identifier.
        if (*id == messageId("Stream")) {
            if (!readStreamBody()) {
                return false;
            }
        } else if (*id == messageId("LogUpdate")) {
            if (!readLogUpdateBody()) {
                return false;
            }
        } else if (*id != messageId("TestConnection")) {
            return false;
        }
    }
}

} // namespace quorva::test
