#pragma once

// Frames, record data and archives for the recorder's tests.

#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/Client.h"
#include "client/io/serialization/RecordXml.h"
#include "configclient/recorder/FrameRecord.h"
#include "vision/concurrent/Lock.h"
#include "vision/io/serialization/XmlWriter.h"
#include "vision/util/FixedPoint.h"

namespace dolvane::test {

using Positions = std::vector<std::pair<std::int16_t, std::int16_t>>;

// A frame whose objects' outlines are small squares centred at the Q14 positions.
inline quorva::analysis::Frame frameAt(const Positions& positions)
{
    quorva::analysis::Frame frame;
    frame.ObjectCount = static_cast<std::int16_t>(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        auto& object = frame.Objects[i];
        object.ID = static_cast<std::int32_t>(i + 1);
        auto& outline = object.Polygon;
        outline.allocate(5);
        const auto [x, y] = positions[i];
        const std::int16_t d = 100;
        const std::int16_t xs[5] = {
            static_cast<std::int16_t>(x - d), static_cast<std::int16_t>(x + d),
            static_cast<std::int16_t>(x + d), static_cast<std::int16_t>(x - d),
            static_cast<std::int16_t>(x - d)};
        const std::int16_t ys[5] = {
            static_cast<std::int16_t>(y - d), static_cast<std::int16_t>(y - d),
            static_cast<std::int16_t>(y + d), static_cast<std::int16_t>(y + d),
            static_cast<std::int16_t>(y - d)};
        for (int k = 0; k < 5; ++k) {
            outline.points[k] = quorva::util::packPoint(xs[k], ys[k]);
        }
        outline.update();
        // Exactly the asked position, whatever the centre's rounding.
        outline.Position = quorva::util::packPoint(x, y);
    }
    return frame;
}

// Record parts whose images and matchings carry `seed`.
inline recorder::FrameRecordData recordData(int seed, const Positions& positions)
{
    recorder::FrameRecordData data;
    data.frame = frameAt(positions);
    data.originalImage = quorva::image::Image(8, 6, 3);
    data.binarizedImage = quorva::image::Image(8, 6, 1);
    for (std::int32_t i = 0; i < data.originalImage.sizeInBytes(); ++i) {
        data.originalImage.data()[i] = static_cast<std::uint8_t>(seed * 7 + i);
    }
    for (std::int32_t i = 0; i < data.binarizedImage.sizeInBytes(); ++i) {
        data.binarizedImage.data()[i] = static_cast<std::uint8_t>((seed + i) % 2 ? 255 : 0);
    }
    data.matchings.count = 1;
    data.matchings.Matching[0].TemplateID = static_cast<std::int16_t>(seed % 30);
    data.matchings.Matching[0].PositionX = seed * 1000;
    data.matchings.Matching[0].Rotation = -seed;
    return data;
}

// Positions of the n-th distinct frame: far enough apart never to count as the same place.
inline Positions distinctPositions(int n)
{
    return {{static_cast<std::int16_t>(-16000 + n * 150), static_cast<std::int16_t>(n % 7 * 900)}};
}

// Puts the parts into the client as a live frame of all four parts would, and notifies.
inline void streamFrame(quorva::com::client::Client& client, const recorder::FrameRecordData& data)
{
    quorva::concurrent::Lock lock(client.dataLock);
    client.originalImage = data.originalImage;
    client.binarizedImage = data.binarizedImage;
    client.frame = data.frame;
    client.matchings = data.matchings;
    client.streamingMask = 15;
    client.notifyNewData();
}

// The parts as XML text, for comparing what a round trip kept.
inline std::string xmlOf(const quorva::analysis::Frame& frame,
                         const quorva::database::Matchings& matchings,
                         const quorva::image::Image& original,
                         const quorva::image::Image& binarized)
{
    namespace ser = quorva::io::serialization;
    ser::XmlWriter writer;
    writer.beginElement("Frame");
    ser::writeFrame(writer, frame);
    writer.endElement();
    writer.beginElement("Matchings");
    ser::writeMatchings(writer, matchings);
    writer.endElement();
    writer.beginElement("OriginalImage");
    ser::writeImage(writer, original);
    writer.endElement();
    writer.beginElement("BinarizedImage");
    ser::writeImage(writer, binarized);
    writer.endElement();
    return writer.toString();
}

inline std::string xmlOf(const recorder::FrameRecord& record)
{
    return xmlOf(record.frame(), record.matchings(), record.originalImage(),
                 record.binarizedImage());
}

inline std::string xmlOf(const recorder::FrameRecordData& data)
{
    return xmlOf(data.frame, data.matchings, data.originalImage, data.binarizedImage);
}

} // namespace dolvane::test
