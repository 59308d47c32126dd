/*
 * Writes Stream messages into memory and parses them back in the order a client would, steered by
 * the flags at the front of the body. The rows compare the parts that were selected with the parts
 * actually available. A part that is missing must lose its flag as well as its bytes, or the
 * reader would take the following bytes for it.
 */
#include <gtest/gtest.h>

#include "server/messages/Stream.h"
#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/MemorySource.h"
#include "vision/io/serialization/StreamingFlagsBody.h"

namespace {

using quorva::com::server::messages::Stream;
using quorva::image::Image;
namespace ser = quorva::io::serialization;

// Writes the Stream body and reads it back the way a client does; returns the flags it carried.
std::int32_t writeAndReadBack(Stream& stream, bool& wholeBodyRead)
{
    ser::MemorySink sink;
    ser::BinaryWriter writer(sink);
    stream.write(writer);
    ser::MemorySource source(sink.bytes());
    ser::BinaryReader reader(source);
    const std::int32_t flags = ser::readStreamingFlags(reader);
    Image image;
    if (flags & Stream::OriginalImage) {
        ser::readImage(reader, image);
    }
    if (flags & Stream::BinarizedImage) {
        ser::readImage(reader, image);
    }
    if (flags & Stream::FrameData) {
        ser::readFrame(reader);
    }
    if (flags & Stream::MatchingsData) {
        ser::readMatchings(reader);
    }
    // Bytes left over would mean that a part was written without its flag, which the returned
    // flags alone would not show.
    wholeBodyRead = source.position() == sink.size();
    return flags;
}

TEST(StreamMessageTest, PartsTheFrameDoesNotCarryAreLeftOutSoTheBodyStaysReadable)
{
    const Image grey(8, 6, 1, Image::FormatGrey, Image::ColourSpaceGrey, Image::Init::Cleared);
    const Image none; // an original image the camera did not deliver
    const quorva::analysis::Frame frame;
    const quorva::database::Matchings matchings;

    struct Row {
        const char* name;
        std::int32_t selected;
        const Image* original;
        const Image* binarized;
        std::int32_t expected;
    };
    // The expected flags are the selected ones minus the bits of missing parts: 15 without the
    // original (1) gives 14, and 3 without the binarized image (2) gives 1. An empty image counts
    // as missing just like a null pointer.
    const Row rows[] = {
        {"all parts present", 15, &grey, &grey, 15},
        {"original not delivered", 15, &none, &grey, 14},
        {"original missing", 15, nullptr, &grey, 14},
        {"binarized missing", 3, &grey, nullptr, 1},
        {"nothing selected", 0, &grey, &grey, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stream stream(row.selected, row.original, row.binarized, &frame, &matchings);
        bool wholeBodyRead = false;
        EXPECT_EQ(writeAndReadBack(stream, wholeBodyRead), row.expected);
        EXPECT_TRUE(wholeBodyRead);
    }
}

} // namespace
